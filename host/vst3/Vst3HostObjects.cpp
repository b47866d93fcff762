/*
 * Implements the objects the host hands a VST 3 plug-in. ComponentHandler records edit gestures
 * under one mutex until Take drains them, and notes by name each of its calls made off the thread
 * that built it. MemoryStream is a growable byte vector with a cursor. ParamChanges holds one
 * ParamQueue per parameter id for a block. RunLoop keeps event handlers and timers that fire only
 * when Turn is called, and PlugFrame hands out that loop on request.
 */
#include "host/vst3/Vst3HostObjects.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#if !defined(_WIN32)
#include <poll.h>
#endif

using namespace vexil::vst3;

namespace vhost::vst3 {

tresult VST3_API HostApplication::getName(String128 name) {
    if (!name) return kInvalidArgument;
    std::size_t i = 0;
    // At most 127 characters are copied so the terminator fits in the 128 units; each byte is
    // widened on its own.
    for (; i < name_.size() && i < 127; ++i) name[i] = static_cast<TChar>(name_[i]);
    name[i] = 0;
    return kResultOk;
}

void ComponentHandler::Note(const char* call) {
    // Calls from the thread that built the handler are not recorded; calls from any other thread
    // are recorded once per name.
    if (std::this_thread::get_id() == uiThread_) return;
    std::lock_guard<std::mutex> hold(lock_);
    if (std::find(wrongThread_.begin(), wrongThread_.end(), call) == wrongThread_.end())
        wrongThread_.emplace_back(call);
}

std::vector<std::string> ComponentHandler::WrongThreadCalls() {
    std::lock_guard<std::mutex> hold(lock_);
    return wrongThread_;
}

tresult VST3_API ComponentHandler::beginEdit(ParamID id) {
    Note("beginEdit");
    std::lock_guard<std::mutex> hold(lock_);
    edits_.push_back({EditEvent::Kind::Begin, static_cast<int>(id), 0.0f});
    return kResultOk;
}

tresult VST3_API ComponentHandler::performEdit(ParamID id, ParamValue value) {
    Note("performEdit");
    std::lock_guard<std::mutex> hold(lock_);
    edits_.push_back({EditEvent::Kind::Value, static_cast<int>(id), static_cast<float>(value)});
    return kResultOk;
}

tresult VST3_API ComponentHandler::endEdit(ParamID id) {
    Note("endEdit");
    std::lock_guard<std::mutex> hold(lock_);
    edits_.push_back({EditEvent::Kind::End, static_cast<int>(id), 0.0f});
    return kResultOk;
}

tresult VST3_API ComponentHandler::restartComponent(int32) {
    Note("restartComponent");
    // restarts is atomic, so it is counted without taking the mutex.
    ++restarts;
    return kResultOk;
}

std::vector<EditEvent> ComponentHandler::Take() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<EditEvent> out;
    // Swapping hands each event out exactly once and leaves the list empty.
    out.swap(edits_);
    return out;
}

tresult VST3_API MemoryStream::read(void* buffer, int32 n, int32* got) {
    if (got) *got = 0;
    if (n < 0 || !buffer) return kInvalidArgument;
    // at may lie past the end after a seek, and then count is 0. With 10 bytes, at 8 and n 5, two
    // bytes are read.
    const std::size_t count =
        std::min(static_cast<std::size_t>(n), bytes.size() - std::min(at, bytes.size()));
    if (count > 0) std::memcpy(buffer, bytes.data() + at, count);
    at += count;
    if (got) *got = static_cast<int32>(count);
    return kResultOk;
}

tresult VST3_API MemoryStream::write(void* buffer, int32 n, int32* wrote) {
    if (n < 0 || !buffer) return kInvalidArgument;
    // Writing past the end grows the vector, and a gap left by a seek past the end is zero-filled.
    if (bytes.size() < at + static_cast<std::size_t>(n)) bytes.resize(at + n);
    if (n > 0) std::memcpy(bytes.data() + at, buffer, static_cast<std::size_t>(n));
    at += static_cast<std::size_t>(n);
    if (wrote) *wrote = n;
    return kResultOk;
}

tresult VST3_API MemoryStream::seek(int64 pos, int32 mode, int64* result) {
    // Any mode other than set or current counts from the end. Positions past the end are allowed;
    // negative ones are refused.
    const int64 base = mode == kIBSeekSet   ? 0
                       : mode == kIBSeekCur ? static_cast<int64>(at)
                                            : static_cast<int64>(bytes.size());
    if (base + pos < 0) return kInvalidArgument;
    at = static_cast<std::size_t>(base + pos);
    if (result) *result = static_cast<int64>(at);
    return kResultOk;
}

tresult VST3_API MemoryStream::tell(int64* pos) {
    if (pos) *pos = static_cast<int64>(at);
    return kResultOk;
}

tresult VST3_API ParamQueue::getPoint(int32 index, int32& offset, ParamValue& value) {
    if (index < 0 || index >= getPointCount()) return kInvalidArgument;
    offset = points[static_cast<std::size_t>(index)].first;
    value = points[static_cast<std::size_t>(index)].second;
    return kResultOk;
}

tresult VST3_API ParamQueue::addPoint(int32 offset, ParamValue value, int32& index) {
    // Points are appended in call order, not sorted by offset; index is the new point's position.
    index = getPointCount();
    points.emplace_back(offset, value);
    return kResultOk;
}

IParamValueQueue* VST3_API ParamChanges::getParameterData(int32 index) {
    return index >= 0 && index < getParameterCount() ? &queues[static_cast<std::size_t>(index)]
                                                     : nullptr;
}

IParamValueQueue* VST3_API ParamChanges::addParameterData(const ParamID& id, int32& index) {
    // A known id reuses its queue. The deque keeps queues already handed out in place when another
    // is appended.
    for (std::size_t i = 0; i < queues.size(); ++i)
        if (queues[i].id == id) {
            index = static_cast<int32>(i);
            return &queues[i];
        }
    index = getParameterCount();
    queues.emplace_back();
    queues.back().id = id;
    return &queues.back();
}

void ParamChanges::Add(ParamID id, int32 offset, double value) {
    int32 index = 0;
    // index is reused, so the point's index overwrites the queue's.
    addParameterData(id, index)->addPoint(offset, value, index);
}

namespace {

std::uint64_t NowMs() {
    // A steady clock is used, so changes to the wall clock do not shift timer deadlines.
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

}  // namespace

tresult VST3_API RunLoop::registerEventHandler(IEventHandler* handler, int fd) {
    if (!handler || fd < 0) return kInvalidArgument;
    events_.emplace_back(handler, fd);
    return kResultOk;
}

tresult VST3_API RunLoop::unregisterEventHandler(IEventHandler* handler) {
    const auto before = events_.size();
    // Every registration of the handler is removed; the result tells whether any was found.
    std::erase_if(events_, [&](const auto& e) { return e.first == handler; });
    return events_.size() < before ? kResultOk : kInvalidArgument;
}

tresult VST3_API RunLoop::registerTimer(ITimerHandler* handler, uint64 milliseconds) {
    if (!handler) return kInvalidArgument;
    // A period of 0 becomes 1 ms, so a timer fires at most once per millisecond.
    const std::uint64_t period = milliseconds > 0 ? milliseconds : 1;
    timers_.push_back({handler, period, NowMs() + period});
    return kResultOk;
}

tresult VST3_API RunLoop::unregisterTimer(ITimerHandler* handler) {
    const auto before = timers_.size();
    std::erase_if(timers_, [&](const Timer& t) { return t.handler == handler; });
    return timers_.size() < before ? kResultOk : kInvalidArgument;
}

void RunLoop::Turn() {
#if !defined(_WIN32)
    // Copies: a handler may unregister itself or another.
    const auto events = events_;
    for (const auto& event : events) {
        const auto handler = event.first;
        // A zero timeout tests readability without blocking.
        pollfd p{event.second, POLLIN, 0};
        // A handler that an earlier one unregistered during this turn is skipped, found by
        // checking the live list.
        if (poll(&p, 1, 0) > 0 && std::any_of(events_.begin(), events_.end(),
                                              [&](const auto& e) { return e.first == handler; }))
            handler->onFDIsSet(event.second);
    }
#endif
    const std::uint64_t now = NowMs();
    const auto timers = timers_;
    for (const Timer& t : timers) {
        auto it = std::find_if(timers_.begin(), timers_.end(),
                               [&](const Timer& x) { return x.handler == t.handler; });
        if (it == timers_.end() || now < it->due) continue;
        // The next deadline counts from now, so missed periods are not caught up: with period 10
        // and due 100, a turn at 135 fires once and sets 145.
        it->due = now + it->period;
        ++ticks_;
        t.handler->onTimer();
    }
}

tresult VST3_API PlugFrame::queryInterface(const TUID iid, void** obj) {
#if !defined(_WIN32)
    // The run loop is offered only off Windows and only when offerRunLoop is set; otherwise the
    // base answers for FUnknown and IPlugFrame alone.
    if (obj && offerRunLoop && SameId(iid, IRunLoop::kIid)) {
        *obj = static_cast<IRunLoop*>(&loop);
        loop.addRef();
        return kResultOk;
    }
#endif
    return Counted<IPlugFrame>::queryInterface(iid, obj);
}

}  // namespace vhost::vst3
