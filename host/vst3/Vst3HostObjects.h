// The host's side of the VST 3 interface: the objects a host hands a
// plug-in (its identity, a component handler, parameter changes for a
// block, state streams, the editor's frame and, on Linux, its run loop).
// Each lives as long as the instance that owns it; reference counts are kept
// for the plug-in's sake but never delete.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/vst3/Vst3Abi.h"
#include "host/Plugin.h"

namespace vhost::vst3host {

template <class Interface>
class Counted : public Interface {
  public:
    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override {
        if (!obj) return vst3::kInvalidArgument;
        if (vst3::SameId(iid, vst3::FUnknown::kIid) || vst3::SameId(iid, Interface::kIid)) {
            *obj = this;
            this->addRef();
            return vst3::kResultOk;
        }
        *obj = nullptr;
        return vst3::kNoInterface;
    }
    vst3::uint32 VST3_API addRef() override { return ++refs_; }
    vst3::uint32 VST3_API release() override { return --refs_; }
    // What the plug-in still holds, and the owner's own one.
    vst3::uint32 Refs() const { return refs_.load(); }

  private:
    std::atomic<vst3::uint32> refs_{1};
};

class HostApplication final : public Counted<vst3::IHostApplication> {
  public:
    void SetName(std::string name) { name_ = std::move(name); }
    vst3::tresult VST3_API getName(vst3::String128 name) override;
    vst3::tresult VST3_API createInstance(vst3::TUID, vst3::TUID, void** obj) override {
        if (obj) *obj = nullptr;
        return vst3::kNoInterface;
    }

  private:
    std::string name_ = "quorvex-host";
};

// Gestures and restarts from the plug-in, kept for TakeEdits. The thread
// that made the handler is the host's user-interface thread: calls from any
// other are noted.
class ComponentHandler final : public Counted<vst3::IComponentHandler> {
  public:
    vst3::tresult VST3_API beginEdit(vst3::ParamID id) override;
    vst3::tresult VST3_API performEdit(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult VST3_API endEdit(vst3::ParamID id) override;
    vst3::tresult VST3_API restartComponent(vst3::int32 flags) override;
    std::vector<EditEvent> Take();
    // The calls made from another thread than the user interface's, by name.
    std::vector<std::string> WrongThreadCalls();
    std::atomic<int> restarts{0};

  private:
    void Note(const char* call);

    const std::thread::id uiThread_ = std::this_thread::get_id();
    std::mutex lock_;
    std::vector<EditEvent> edits_;
    std::vector<std::string> wrongThread_;
};

class MemoryStream : public Counted<vst3::IBStream> {
  public:
    vst3::tresult VST3_API read(void* buffer, vst3::int32 n, vst3::int32* got) override;
    vst3::tresult VST3_API write(void* buffer, vst3::int32 n, vst3::int32* wrote) override;
    vst3::tresult VST3_API seek(vst3::int64 pos, vst3::int32 mode, vst3::int64* result) override;
    vst3::tresult VST3_API tell(vst3::int64* pos) override;
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
};

class ParamQueue final : public Counted<vst3::IParamValueQueue> {
  public:
    vst3::ParamID VST3_API getParameterId() override { return id; }
    vst3::int32 VST3_API getPointCount() override {
        return static_cast<vst3::int32>(points.size());
    }
    vst3::tresult VST3_API getPoint(vst3::int32 index, vst3::int32& offset,
                                    vst3::ParamValue& value) override;
    vst3::tresult VST3_API addPoint(vst3::int32 offset, vst3::ParamValue value,
                                    vst3::int32& index) override;
    vst3::ParamID id = 0;
    std::vector<std::pair<vst3::int32, double>> points;
};

class ParamChanges final : public Counted<vst3::IParameterChanges> {
  public:
    vst3::int32 VST3_API getParameterCount() override {
        return static_cast<vst3::int32>(queues.size());
    }
    vst3::IParamValueQueue* VST3_API getParameterData(vst3::int32 index) override;
    vst3::IParamValueQueue* VST3_API addParameterData(const vst3::ParamID& id,
                                                      vst3::int32& index) override;
    void Add(vst3::ParamID id, vst3::int32 offset, double value);
    void Clear() { queues.clear(); }
    std::deque<ParamQueue> queues;  // a queue handed out never moves
};

// The host's run loop on Linux, which EditorIdle turns.
class RunLoop final : public Counted<vst3::IRunLoop> {
  public:
    vst3::tresult VST3_API registerEventHandler(vst3::IEventHandler* handler, int fd) override;
    vst3::tresult VST3_API unregisterEventHandler(vst3::IEventHandler* handler) override;
    vst3::tresult VST3_API registerTimer(vst3::ITimerHandler* handler,
                                         vst3::uint64 milliseconds) override;
    vst3::tresult VST3_API unregisterTimer(vst3::ITimerHandler* handler) override;
    // Calls the handlers whose descriptor is readable and the timers due.
    void Turn();
    int Timers() const { return static_cast<int>(timers_.size()); }
    int EventHandlers() const { return static_cast<int>(events_.size()); }
    int Ticks() const { return ticks_; }

  private:
    struct Timer {
        vst3::ITimerHandler* handler;
        std::uint64_t period;
        std::uint64_t due;
    };
    std::vector<std::pair<vst3::IEventHandler*, int>> events_;
    std::vector<Timer> timers_;
    int ticks_ = 0;
};

// The editor's frame; on Linux it lends its run loop unless told not to.
class PlugFrame final : public Counted<vst3::IPlugFrame> {
  public:
    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
    // The host's window follows the view: the view is told its new size.
    vst3::tresult VST3_API resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize) override {
        if (!view || !newSize) return vst3::kInvalidArgument;
        return view->onSize(newSize);
    }
    RunLoop loop;
    bool offerRunLoop = true;
};

}  // namespace vhost::vst3host
