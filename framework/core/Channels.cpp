// Channel configurations, connections and the processing frame.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "framework/core/SampleBlocks.h"
#include "framework/core/VexilBase.h"
#include "framework/platform/Trace.h"

namespace vexil {

namespace {

// Largest block the scratch buffers are sized for; a host asking for more
// gets this, and longer processing calls are cut into slices by the adapter.
constexpr int kMaxBlockSize = 1 << 20;

// True when the two runs of nFrames doubles share any memory; a null pointer on either side never
// overlaps. With a = b + 3 and nFrames 4, both tests hold.
bool Overlaps(const double* a, const double* b, int nFrames) {
    return a && b && a < b + nFrames && b < a + nFrames;
}

// The guard done while binding holds for the one block that follows.
void EndGuards(ItemList<InputChannel>& inputs, int n) {
    for (int i = 0; i < n; ++i) inputs.Get(i)->guarded = false;
}

}  // namespace

// Reads space-separated "in-out" pairs: "1-1 2-2" gives two configurations, with maxIn_ and
// maxOut_ both 2. Negative counts become 0, and parsing ends at the first pair that sscanf cannot
// read.
void VexilBase::ParseChannelIO(const char* channelIOStr) {
    const char* p = channelIOStr ? channelIOStr : "";
    for (;;) {
        int nIn = 0;
        int nOut = 0;
        const int read = std::sscanf(p, "%d-%d", &nIn, &nOut);
        assert(read == 2 && "values read from channelIOStr");
        if (read != 2) break;
        if (nIn < 0) nIn = 0;
        if (nOut < 0) nOut = 0;
        if (nIn > maxIn_) maxIn_ = nIn;
        if (nOut > maxOut_) maxOut_ = nOut;
        ioConfigs_.Add(new IOConfig{nIn, nOut});
        p = std::strchr(p, ' ');
        if (!p) break;
        ++p;
    }
    // One slot more than the largest count, all null at first. Each channel's slot points into
    // these arrays, which ProcessBlock receives, so binding a channel means writing through its
    // slot.
    inputSlots_.reset(new double*[static_cast<size_t>(maxIn_) + 1]());
    outputSlots_.reset(new double*[static_cast<size_t>(maxOut_) + 1]());
    for (int i = 0; i < maxIn_; ++i) {
        auto* channel = new InputChannel;
        channel->slot = &inputSlots_[i];
        inputs_.Add(channel);
    }
    for (int i = 0; i < maxOut_; ++i) {
        auto* channel = new OutputChannel;
        channel->slot = &outputSlots_[i];
        outputs_.Add(channel);
    }
}

// A negative count matches any configuration: with 1-1 and 2-2 declared, LegalIO(2, -1) is true
// and LegalIO(1, 2) is false.
bool VexilBase::LegalIO(int nIn, int nOut) const {
    for (int i = 0, n = NIOConfigs(); i < n; ++i) {
        const IOConfig* c = ioConfigs_.Get(i);
        if ((nIn < 0 || nIn == c->nIn) && (nOut < 0 || nOut == c->nOut)) return true;
    }
    return false;
}

void VexilBase::ConnectInputs(int first, int count, bool connected) {
    if (count <= 0) return;
    // A negative first trims the range: first -2 with count 5 reaches channels 0 to 2. The end is
    // summed in long long so that a huge count cannot overflow.
    if (first < 0) {
        count += first;
        first = 0;
    }
    const long long end = static_cast<long long>(first) + count;
    for (int i = first; i < maxIn_ && i < end; ++i) {
        InputChannel* channel = inputs_.Get(i);
        // A channel the host takes away reads silence, not the last block
        // a 32-bit binding converted into its scratch.
        if (channel->connected && !connected && channel->scratch.Data())
            std::memset(channel->scratch.Data(), 0, channel->scratch.Size());
        channel->connected = connected;
        // A connected channel keeps a valid slot too until the host binds it.
        *channel->slot = channel->scratch.As<double>();
        channel->guarded = false;
    }
}

void VexilBase::ConnectOutputs(int first, int count, bool connected) {
    if (count <= 0) return;
    if (first < 0) {
        count += first;
        first = 0;
    }
    const long long end = static_cast<long long>(first) + count;
    for (int i = first; i < maxOut_ && i < end; ++i) {
        OutputChannel* channel = outputs_.Get(i);
        channel->connected = connected;
        *channel->slot = channel->scratch.As<double>();
        // Clears any 32-bit destination, so RunBlock32 and RunBlockAccumulating write nothing for
        // this channel until BindOutputs sets one again.
        channel->destination = nullptr;
    }
}

bool VexilBase::InputGuarded(int index) const {
    const InputChannel* channel = inputs_.Get(index);
    const OutputChannel* output = outputs_.Get(index);
    // True only when this input was converted and guarded straight into the same-index output's
    // scratch, and that output's slot still points there. It stays true only until a run ends the
    // guard.
    return channel && output && channel->guarded && *channel->slot == *output->slot;
}

int VexilBase::ConnectedInputs() const {
    int n = 0;
    // Counts connected channels, not the highest connected index.
    for (int i = 0; i < maxIn_; ++i) n += inputs_.Get(i)->connected ? 1 : 0;
    return n;
}

int VexilBase::ConnectedOutputs() const {
    int n = 0;
    for (int i = 0; i < maxOut_; ++i) n += outputs_.Get(i)->connected ? 1 : 0;
    return n;
}

void VexilBase::ChangeBlockSize(int frames) {
    ScopedLock hold(lock_);
    if (frames == blockSize_) return;
    // Nonsense sizes are refused; huge ones are capped (longer calls are
    // processed in slices).
    if (frames <= 0) return;
    // A request for 2^21 frames becomes 2^20; the second equality test catches a cap that lands on
    // the current size.
    if (frames > kMaxBlockSize) frames = kMaxBlockSize;
    if (frames == blockSize_) return;
    VEXIL_TRACE("%d", frames);
    const size_t bytes = sizeof(double) * static_cast<size_t>(frames);
    // Grow everything first so that a failure leaves the old size intact.
    for (int i = 0; i < maxIn_; ++i)
        if (inputs_.Get(i)->scratch.Capacity() < bytes &&
            !inputs_.Get(i)->scratch.Resize(bytes, false))
            return;
    for (int i = 0; i < maxOut_; ++i)
        if (outputs_.Get(i)->scratch.Capacity() < bytes &&
            !outputs_.Get(i)->scratch.Resize(bytes, false))
            return;
    // Reached only when every buffer has room, so the size changes for all channels or for none.
    // The zeroed scratch and the slots reset to it mean that no binding from the old size
    // survives.
    for (int i = 0; i < maxIn_; ++i) {
        InputChannel* channel = inputs_.Get(i);
        channel->scratch.Resize(bytes, true);
        std::memset(channel->scratch.Data(), 0, bytes);
        *channel->slot = channel->scratch.As<double>();
        channel->guarded = false;
    }
    for (int i = 0; i < maxOut_; ++i) {
        OutputChannel* channel = outputs_.Get(i);
        channel->scratch.Resize(bytes, true);
        std::memset(channel->scratch.Data(), 0, bytes);
        *channel->slot = channel->scratch.As<double>();
    }
    blockSize_ = frames;
}

void VexilBase::BindInputs(int first, int count, double** buffers) {
    int k = 0;
    // Host buffers are taken in order by connected channel only: with first 0, count 3 and channel
    // 1 disconnected, buffers[0] goes to channel 0 and buffers[1] to channel 2.
    for (int i = first < 0 ? 0 : first; i < maxIn_ && i < first + count; ++i) {
        InputChannel* channel = inputs_.Get(i);
        channel->guarded = false;
        if (!channel->connected) continue;
        double* buffer = buffers ? buffers[k] : nullptr;
        ++k;
        if (buffer) {
            *channel->slot = buffer;
        } else {
            // A missing buffer reads silence from the zeroed scratch.
            std::memset(channel->scratch.Data(), 0, channel->scratch.Size());
            *channel->slot = channel->scratch.As<double>();
        }
    }
}

void VexilBase::BindInputs(int first, int count, float** buffers, int nFrames) {
    // Capped because the scratch holds only one block of doubles.
    if (nFrames > blockSize_) nFrames = blockSize_;
    int k = 0;
    for (int i = first < 0 ? 0 : first; i < maxIn_ && i < first + count; ++i) {
        InputChannel* channel = inputs_.Get(i);
        channel->guarded = false;
        if (!channel->connected) continue;
        const float* buffer = buffers ? buffers[k] : nullptr;
        ++k;
        double* scratch = channel->scratch.As<double>();
        // With an input ceiling set and a matching output, the input is widened through
        // WidenGuardedBlock straight into the output's scratch and marked guarded, instead of into
        // its own scratch.
        if (buffer && inputCeiling_ > 0.0 && i < maxOut_) {
            // Converted and guarded in one pass, where the product works.
            double* target = outputs_.Get(i)->scratch.As<double>();
            WidenGuardedBlock(buffer, target, nFrames, inputCeiling_);
            *channel->slot = target;
            channel->guarded = true;
            continue;
        }
        if (buffer) {
            WidenBlock(buffer, scratch, nFrames);
        } else {
            std::memset(scratch, 0, channel->scratch.Size());
        }
        *channel->slot = scratch;
    }
}

// Inputs must be bound before this runs: it compares their current slots with each host buffer and
// copies any that overlap into the input's scratch, at most nFrames capped to the block size.
void VexilBase::BindOutputs(int first, int count, double** buffers, int nFrames) {
    if (nFrames > blockSize_) nFrames = blockSize_;
    int k = 0;
    for (int i = first < 0 ? 0 : first; i < maxOut_ && i < first + count; ++i) {
        OutputChannel* channel = outputs_.Get(i);
        if (!channel->connected) continue;
        double* buffer = buffers ? buffers[k] : nullptr;
        ++k;
        channel->destination = nullptr;
        if (!buffer) {
            *channel->slot = channel->scratch.As<double>();
            continue;
        }
        *channel->slot = buffer;
        // In-place processing: the input reading this memory gets its own copy.
        for (int j = 0; j < maxIn_; ++j) {
            InputChannel* input = inputs_.Get(j);
            double* scratch = input->scratch.As<double>();
            if (*input->slot != scratch && Overlaps(*input->slot, buffer, nFrames)) {
                std::memcpy(scratch, *input->slot, sizeof(double) * static_cast<size_t>(nFrames));
                *input->slot = scratch;
            }
        }
    }
}

// Processing writes into scratch. The destination only records the host buffer, which RunBlock32
// or RunBlockAccumulating fills after ProcessBlock.
void VexilBase::BindOutputs(int first, int count, float** buffers) {
    int k = 0;
    for (int i = first < 0 ? 0 : first; i < maxOut_ && i < first + count; ++i) {
        OutputChannel* channel = outputs_.Get(i);
        if (!channel->connected) continue;
        *channel->slot = channel->scratch.As<double>();
        channel->destination = buffers ? buffers[k] : nullptr;
        ++k;
    }
}

void VexilBase::RunBlock(int nFrames) {
    // Longer calls must be sliced by the caller. ProcessBlock sees at most the block size, and the
    // guards set while binding end after it.
    if (nFrames > blockSize_) nFrames = blockSize_;
    if (nFrames <= 0) return;
    ProcessBlock(inputSlots_.get(), outputSlots_.get(), nFrames);
    EndGuards(inputs_, maxIn_);
}

void VexilBase::RunBlock32(int nFrames) {
    if (nFrames > blockSize_) nFrames = blockSize_;
    if (nFrames <= 0) return;
    ProcessBlock(inputSlots_.get(), outputSlots_.get(), nFrames);
    EndGuards(inputs_, maxIn_);
    for (int i = 0; i < maxOut_; ++i) {
        OutputChannel* channel = outputs_.Get(i);
        if (!channel->connected || !channel->destination) continue;
        // Overwrites the 32-bit host buffer with this block's output.
        NarrowBlock(channel->scratch.As<double>(), channel->destination, nFrames);
    }
}

void VexilBase::RunBlockAccumulating(int nFrames) {
    if (nFrames > blockSize_) nFrames = blockSize_;
    if (nFrames <= 0) return;
    ProcessBlock(inputSlots_.get(), outputSlots_.get(), nFrames);
    EndGuards(inputs_, maxIn_);
    for (int i = 0; i < maxOut_; ++i) {
        OutputChannel* channel = outputs_.Get(i);
        if (!channel->connected || !channel->destination) continue;
        // Adds this block into what the host buffer already holds instead of overwriting it.
        NarrowAddBlock(channel->scratch.As<double>(), channel->destination, nFrames);
    }
}

}  // namespace vexil
