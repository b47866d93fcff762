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

namespace vhost::vst3 {

template <class Interface>
class Counted : public Interface {
  public:
    vexil::vst3::tresult VST3_API queryInterface(const vexil::vst3::TUID iid, void** obj) override {
        if (!obj) return vexil::vst3::kInvalidArgument;
        if (vexil::vst3::SameId(iid, vexil::vst3::FUnknown::kIid) ||
            vexil::vst3::SameId(iid, Interface::kIid)) {
            *obj = this;
            this->addRef();
            return vexil::vst3::kResultOk;
        }
        *obj = nullptr;
        return vexil::vst3::kNoInterface;
    }
    vexil::vst3::uint32 VST3_API addRef() override { return ++refs_; }
    vexil::vst3::uint32 VST3_API release() override { return --refs_; }
    // What the plug-in still holds, and the owner's own one.
    vexil::vst3::uint32 Refs() const { return refs_.load(); }

  private:
    std::atomic<vexil::vst3::uint32> refs_{1};
};

class HostApplication final : public Counted<vexil::vst3::IHostApplication> {
  public:
    void SetName(std::string name) { name_ = std::move(name); }
    vexil::vst3::tresult VST3_API getName(vexil::vst3::String128 name) override;
    vexil::vst3::tresult VST3_API createInstance(vexil::vst3::TUID, vexil::vst3::TUID,
                                                 void** obj) override {
        if (obj) *obj = nullptr;
        return vexil::vst3::kNoInterface;
    }

  private:
    std::string name_ = "quorvex-host";
};

// Gestures and restarts from the plug-in, kept for TakeEdits. The thread
// that made the handler is the host's user-interface thread: calls from any
// other are noted.
class ComponentHandler final : public Counted<vexil::vst3::IComponentHandler> {
  public:
    vexil::vst3::tresult VST3_API beginEdit(vexil::vst3::ParamID id) override;
    vexil::vst3::tresult VST3_API performEdit(vexil::vst3::ParamID id,
                                              vexil::vst3::ParamValue value) override;
    vexil::vst3::tresult VST3_API endEdit(vexil::vst3::ParamID id) override;
    vexil::vst3::tresult VST3_API restartComponent(vexil::vst3::int32 flags) override;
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

class MemoryStream : public Counted<vexil::vst3::IBStream> {
  public:
    vexil::vst3::tresult VST3_API read(void* buffer, vexil::vst3::int32 n,
                                       vexil::vst3::int32* got) override;
    vexil::vst3::tresult VST3_API write(void* buffer, vexil::vst3::int32 n,
                                        vexil::vst3::int32* wrote) override;
    vexil::vst3::tresult VST3_API seek(vexil::vst3::int64 pos, vexil::vst3::int32 mode,
                                       vexil::vst3::int64* result) override;
    vexil::vst3::tresult VST3_API tell(vexil::vst3::int64* pos) override;
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
};

class ParamQueue final : public Counted<vexil::vst3::IParamValueQueue> {
  public:
    vexil::vst3::ParamID VST3_API getParameterId() override { return id; }
    vexil::vst3::int32 VST3_API getPointCount() override {
        return static_cast<vexil::vst3::int32>(points.size());
    }
    vexil::vst3::tresult VST3_API getPoint(vexil::vst3::int32 index, vexil::vst3::int32& offset,
                                           vexil::vst3::ParamValue& value) override;
    vexil::vst3::tresult VST3_API addPoint(vexil::vst3::int32 offset, vexil::vst3::ParamValue value,
                                           vexil::vst3::int32& index) override;
    vexil::vst3::ParamID id = 0;
    std::vector<std::pair<vexil::vst3::int32, double>> points;
};

class ParamChanges final : public Counted<vexil::vst3::IParameterChanges> {
  public:
    vexil::vst3::int32 VST3_API getParameterCount() override {
        return static_cast<vexil::vst3::int32>(queues.size());
    }
    vexil::vst3::IParamValueQueue* VST3_API getParameterData(vexil::vst3::int32 index) override;
    vexil::vst3::IParamValueQueue* VST3_API addParameterData(const vexil::vst3::ParamID& id,
                                                             vexil::vst3::int32& index) override;
    void Add(vexil::vst3::ParamID id, vexil::vst3::int32 offset, double value);
    void Clear() { queues.clear(); }
    std::deque<ParamQueue> queues;  // a queue handed out never moves
};

// The host's run loop on Linux, which EditorIdle turns.
class RunLoop final : public Counted<vexil::vst3::IRunLoop> {
  public:
    vexil::vst3::tresult VST3_API registerEventHandler(vexil::vst3::IEventHandler* handler,
                                                       int fd) override;
    vexil::vst3::tresult VST3_API
    unregisterEventHandler(vexil::vst3::IEventHandler* handler) override;
    vexil::vst3::tresult VST3_API registerTimer(vexil::vst3::ITimerHandler* handler,
                                                vexil::vst3::uint64 milliseconds) override;
    vexil::vst3::tresult VST3_API unregisterTimer(vexil::vst3::ITimerHandler* handler) override;
    // Calls the handlers whose descriptor is readable and the timers due.
    void Turn();
    int Timers() const { return static_cast<int>(timers_.size()); }
    int EventHandlers() const { return static_cast<int>(events_.size()); }
    int Ticks() const { return ticks_; }

  private:
    struct Timer {
        vexil::vst3::ITimerHandler* handler;
        std::uint64_t period;
        std::uint64_t due;
    };
    std::vector<std::pair<vexil::vst3::IEventHandler*, int>> events_;
    std::vector<Timer> timers_;
    int ticks_ = 0;
};

// The editor's frame; on Linux it lends its run loop unless told not to.
class PlugFrame final : public Counted<vexil::vst3::IPlugFrame> {
  public:
    vexil::vst3::tresult VST3_API queryInterface(const vexil::vst3::TUID iid, void** obj) override;
    // The host's window follows the view: the view is told its new size.
    vexil::vst3::tresult VST3_API resizeView(vexil::vst3::IPlugView* view,
                                             vexil::vst3::ViewRect* newSize) override {
        if (!view || !newSize) return vexil::vst3::kInvalidArgument;
        return view->onSize(newSize);
    }
    RunLoop loop;
    bool offerRunLoop = true;
};

}  // namespace vhost::vst3
