/*
 * Adapts a product to the LV2 instance and state interfaces. Create checks the rate, reads the
 * URID map and block-length options, and builds the product; the constructor maps the URIDs it
 * needs and pushes every setting once. Each Run first turns changed control ports into pending
 * parameter changes. It then renders the block in slices split at each time:Position event, taking
 * the new transport state between slices, and finally writes the readouts. Save and Restore move
 * the product state as one atom chunk under the state URI.
 */
#include "framework/lv2/Lv2Plugin.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/time/time.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "framework/core/ProductState.h"
#include "framework/core/SampleRate.h"

namespace vexil::lv2 {

namespace {

// A control port holds a float; the parameter a double. A port value is
// read as the shortest decimal that gives that float, so that 0.7 written
// in a preset is the parameter's 0.7 and not the float nearest to it.
double PortValue(float v) {
    // 64 characters hold any float's shortest form.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, v);
    double d = v;
    // If formatting fails, the float's exact value is used. Otherwise 0.7f, which is
    // 0.699999988..., formats as "0.7" and reads back as the double 0.7.
    if (written.ec != std::errc()) return d;
    const auto read = std::from_chars(text, written.ptr, d);
    return read.ec == std::errc() ? d : static_cast<double>(v);
}

// The float's bit pattern. Comparing by bits sees -0.0 and 0.0 as different and a repeated NaN as
// unchanged.
std::uint32_t Bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Null when there are no features or none matches; entries with a null URI are skipped.
const void* Feature(const LV2_Feature* const* features, const char* uri) {
    if (!features) return nullptr;
    for (int i = 0; features[i]; ++i)
        if (features[i]->URI && std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
    return nullptr;
}

// The block length the host promises, or 0 when it names none.
int BlockFromOptions(const LV2_Options_Option* options, const LV2_URID_Map* map) {
    if (!options || !map) return 0;
    const LV2_URID maxKey = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID nominalKey = map->map(map->handle, LV2_BUF_SIZE__nominalBlockLength);
    const LV2_URID atomInt = map->map(map->handle, LV2_ATOM__Int);
    int maxBlock = 0, nominal = 0;
    // The options array ends with an entry whose key is 0 and whose value is null.
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
        // Only 32-bit atom:Int values count; options of any other type or size are skipped.
        if (o->type != atomInt || o->size != sizeof(std::int32_t) || !o->value) continue;
        std::int32_t v;
        std::memcpy(&v, o->value, sizeof v);
        if (o->key == maxKey) maxBlock = v;
        if (o->key == nominalKey) nominal = v;
    }
    // The maximum block wins over the nominal one; a non-positive value counts as absent.
    if (maxBlock > 0) return maxBlock;
    return nominal > 0 ? nominal : 0;
}

}  // namespace

Lv2Plugin* Lv2Plugin::Create(double sampleRate, const LV2_Feature* const* features,
                             VexilBase* (*create)()) {
    // A rate the product cannot run at gives no instance rather than one
    // running at another rate.
    if (!IsSupportedSampleRate(sampleRate)) return nullptr;
    const auto* map = static_cast<const LV2_URID_Map*>(Feature(features, LV2_URID__map));
    // A map lacking its function counts as no map. Without one, neither atom input nor state is
    // used later.
    if (map && !map->map) map = nullptr;
    const auto* options =
        static_cast<const LV2_Options_Option*>(Feature(features, LV2_OPTIONS__options));
    int block = BlockFromOptions(options, map);
    if (block <= 0) block = kDefaultBlockSize;
    // Anything thrown while the product is built or configured gives no instance instead of
    // reaching the host.
    try {
        if (!create) return nullptr;
        // The unique_ptr frees the product on every early return; it is released only after every
        // check has passed.
        std::unique_ptr<VexilBase> product(create());
        if (!product) return nullptr;
        product->StoreSampleRate(sampleRate);
        product->ChangeBlockSize(block);
        // Render needs a positive block, so a product left without one gets no instance.
        if (product->BlockSize() <= 0) return nullptr;
        return new Lv2Plugin(product.release(), map);
    } catch (...) {
        return nullptr;
    }
}

Lv2Plugin::Lv2Plugin(VexilBase* plug, const LV2_URID_Map* map)
    : plug_(plug),
      port_(*plug),
      layout_(LayoutOf(plug->Info(), plug->Readouts().Count())),
      map_(map) {
    const int n = layout_.numParams;
    // At least one element even with no parameters. The trailing () zeroes them: null ports, zero
    // bits, unseen, no gestures.
    paramPorts_.reset(new const float*[n > 0 ? n : 1]());
    lastSeen_.reset(new std::uint32_t[n > 0 ? n : 1]());
    seen_.reset(new bool[n > 0 ? n : 1]());
    gestures_.reset(new std::atomic<unsigned>[n > 0 ? n : 1]());
    // Without a map no URID is mapped; Run, Save and Restore check map_ before using them.
    if (map_) {
        auto uri = [this](const char* text) { return map_->map(map_->handle, text); };
        urids_.atomBlank = uri(LV2_ATOM__Blank);
        urids_.atomObject = uri(LV2_ATOM__Object);
        urids_.atomChunk = uri(LV2_ATOM__Chunk);
        urids_.atomInt = uri(LV2_ATOM__Int);
        urids_.atomLong = uri(LV2_ATOM__Long);
        urids_.atomFloat = uri(LV2_ATOM__Float);
        urids_.atomDouble = uri(LV2_ATOM__Double);
        urids_.timePosition = uri(LV2_TIME__Position);
        urids_.timeFrame = uri(LV2_TIME__frame);
        urids_.timeSpeed = uri(LV2_TIME__speed);
        urids_.timeBpm = uri(LV2_TIME__beatsPerMinute);
        urids_.timeBar = uri(LV2_TIME__bar);
        urids_.timeBarBeat = uri(LV2_TIME__barBeat);
        urids_.timeBeatsPerBar = uri(LV2_TIME__beatsPerBar);
        urids_.timeBeatUnit = uri(LV2_TIME__beatUnit);
        urids_.state = uri(StateUri(plug_->Info()).c_str());
    }
    // Until the host sends a position, the transport reports kDefaultTempo in 4/4.
    timing_.tempo = kDefaultTempo;
    timing_.hasTempo = true;
    timing_.numerator = 4;
    timing_.denominator = 4;
    timing_.hasSignature = true;
    plug_->ConnectInputs(0, plug_->MaxInputs(), true);
    plug_->ConnectOutputs(0, plug_->MaxOutputs(), true);
    // The destructor frees the product first because the product is handed this instance as its
    // services here.
    plug_->SetHostServices(this);
    // Every setting reaches the product now, as a VST 2 host's open call
    // does: a host may open the editor before it runs any audio, and what
    // the editor shows of the settings (the drive's feedback lamp) must not
    // wait for the first block. Nothing else runs during instantiation.
    port_.RestartAll();
    port_.TakePendingChanges();
}

Lv2Plugin::~Lv2Plugin() {
    // The product (and its editor) go before the services they call.
    plug_.reset();
}

void Lv2Plugin::Connect(std::uint32_t port, void* data) {
    // Indices above INT_MAX become -1. Like any index outside every range, it is ignored.
    const int p = port > 0x7fffffffu ? -1 : static_cast<int>(port);
    if (p >= PortLayout::kAudioIn && p < PortLayout::kAudioIn + 2) {
        in_[p - PortLayout::kAudioIn] = static_cast<float*>(data);
    } else if (p >= PortLayout::kAudioOut && p < PortLayout::kAudioOut + 2) {
        out_[p - PortLayout::kAudioOut] = static_cast<float*>(data);
    } else if (layout_.sideChain >= 0 && p >= layout_.sideChain && p < layout_.sideChain + 2) {
        // Side chain channels go to in_[2] and in_[3], after the main stereo pair.
        in_[2 + p - layout_.sideChain] = static_cast<float*>(data);
    } else if (p == layout_.atomIn) {
        atomIn_ = data;
    } else if (p >= layout_.firstParam && p < layout_.FirstReadout()) {
        paramPorts_[p - layout_.firstParam] = static_cast<const float*>(data);
    } else if (p >= layout_.FirstReadout() && p < layout_.Count()) {
        readoutPorts_[p - layout_.FirstReadout()] = static_cast<float*>(data);
    }
}

void Lv2Plugin::Activate() {
    port_.SetActive(true);
    // A fresh start: every parameter again and a cleared signal state, on
    // the audio thread's first block.
    port_.RestartAll();
}

void Lv2Plugin::Deactivate() {
    port_.SetActive(false);
}

void Lv2Plugin::MarkGesture(int paramIdx, unsigned bit) {
    // Out-of-range indices are ignored. Bits accumulate through fetch_or, and the release stores
    // publish them before the waiting flag.
    if (paramIdx < 0 || paramIdx >= layout_.numParams) return;
    gestures_[paramIdx].fetch_or(bit, std::memory_order_release);
    gesturesWaiting_.store(true, std::memory_order_release);
}

void Lv2Plugin::ApplyControlPorts() {
    for (int i = 0; i < layout_.numParams; ++i) {
        const float* port = paramPorts_[i];
        if (!port) continue;
        const float v = *port;
        // A port is applied only when it was never seen or its bits differ from those last seen;
        // an unchanged port leaves the parameter alone.
        if (seen_[i] && lastSeen_[i] == Bits(v)) continue;
        seen_[i] = true;
        lastSeen_[i] = Bits(v);
        // A NaN is recorded as seen but not applied, so it stays ignored until the port changes.
        if (std::isnan(v)) continue;
        // Taken with the other pending changes right after, once every
        // port's value is stored, as a program load does.
        port_.SetFromHostPending(i, PortValue(v));
    }
}

void Lv2Plugin::TakePosition(const void* object) {
    const auto* obj = static_cast<const LV2_Atom_Object*>(object);
    const LV2_Atom *frame = nullptr, *speed = nullptr, *bpm = nullptr, *bar = nullptr,
                   *barBeat = nullptr, *beatsPerBar = nullptr, *beatUnit = nullptr;
    // A key missing from the object leaves its pointer null; the list ends with 0.
    lv2_atom_object_get(obj, urids_.timeFrame, &frame, urids_.timeSpeed, &speed, urids_.timeBpm,
                        &bpm, urids_.timeBar, &bar, urids_.timeBarBeat, &barBeat,
                        urids_.timeBeatsPerBar, &beatsPerBar, urids_.timeBeatUnit, &beatUnit, 0);
    // A number of any of the four atom number types; false for anything else.
    auto number = [this](const LV2_Atom* a, double& out) {
        if (!a) return false;
        double v;
        if (a->type == urids_.atomInt && a->size >= sizeof(std::int32_t))
            v = reinterpret_cast<const LV2_Atom_Int*>(a)->body;
        else if (a->type == urids_.atomLong && a->size >= sizeof(std::int64_t))
            v = static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(a)->body);
        else if (a->type == urids_.atomFloat && a->size >= sizeof(float))
            v = reinterpret_cast<const LV2_Atom_Float*>(a)->body;
        else if (a->type == urids_.atomDouble && a->size >= sizeof(double))
            v = reinterpret_cast<const LV2_Atom_Double*>(a)->body;
        else
            return false;
        if (!std::isfinite(v)) return false;
        out = v;
        return true;
    };
    double v = 0.0;
    // Negative frames, and those at or past about 9.2e18 near the int64 limit, are ignored so the
    // cast cannot overflow.
    if (number(frame, v) && v >= 0.0 && v < 9.2e18) {
        timing_.samplePosition = static_cast<std::int64_t>(v);
        timing_.hasPosition = true;
    }
    // Any nonzero speed, reverse included, counts as playing.
    if (number(speed, v)) timing_.playing = v != 0.0;
    if (number(bpm, v) && v > 0.0) {
        timing_.tempo = v;
        timing_.hasTempo = true;
    }
    double perBar = 0.0, unit = 0.0;
    // The signature is taken only when both parts are present and within 1 to 999. Both are
    // truncated, so 6.5 beats per bar becomes 6.
    if (number(beatsPerBar, perBar) && number(beatUnit, unit) && perBar >= 1.0 && unit >= 1.0 &&
        perBar < 1000.0 && unit < 1000.0) {
        timing_.numerator = static_cast<int>(perBar);
        timing_.denominator = static_cast<int>(unit);
        timing_.hasSignature = true;
    }
    double barIndex = 0.0, beatInBar = 0.0;
    // This uses the signature just read or the one held before, 4/4 by default.
    if (timing_.hasSignature && number(bar, barIndex) && number(barBeat, beatInBar)) {
        // Quarter notes: a beat is a 1/denominator note.
        const double quarters = 4.0 / timing_.denominator;
        // In 6/8 a beat is 0.5 quarters. Bar 2, beat 1.5 gives barStartBeats 2*6*0.5 = 6 and
        // beatPosition 6 + 0.75 = 6.75.
        timing_.barStartBeats = barIndex * timing_.numerator * quarters;
        timing_.beatPosition = timing_.barStartBeats + beatInBar * quarters;
    }
}

void Lv2Plugin::Render(std::uint32_t from, std::uint32_t to) {
    const int block = plug_->BlockSize();
    if (block <= 0) return;
    // At most four inputs (stereo plus side chain) and two outputs are wired, whatever the product
    // reports.
    const int nIn = plug_->MaxInputs() < 4 ? plug_->MaxInputs() : 4;
    const int nOut = plug_->MaxOutputs() < 2 ? plug_->MaxOutputs() : 2;
    for (std::uint32_t at = from; at < to;) {
        // Slices are at most one block long: 300 frames with a block of 128 run as 128, 128 and
        // 44.
        const int n =
            to - at < static_cast<std::uint32_t>(block) ? static_cast<int>(to - at) : block;
        // Pointers offset to the slice start; an unconnected port stays null.
        for (int i = 0; i < nIn; ++i) sliceIn_[i] = in_[i] ? in_[i] + at : nullptr;
        for (int i = 0; i < nOut; ++i) sliceOut_[i] = out_[i] ? out_[i] + at : nullptr;
        port_.Process(sliceIn_, nIn, sliceOut_, nOut, n, false);
        // The position and beat move on by each rendered slice only while playing.
        if (timing_.playing) {
            AdvanceTiming(n);
            timing_.beatPosition += n / plug_->SampleRate() * timing_.tempo / 60.0;
        }
        at += static_cast<std::uint32_t>(n);
    }
}

void Lv2Plugin::Run(std::uint32_t frames) {
    // Port changes are made pending, then taken together before any audio, so all of this block's
    // new values apply from its start.
    ApplyControlPorts();
    port_.TakePendingChanges();
    std::uint32_t done = 0;
    const auto* seq = static_cast<const LV2_Atom_Sequence*>(atomIn_);
    // Events are read only with a map and a sequence at least as large as its body header.
    if (seq && map_ && seq->atom.size >= sizeof(LV2_Atom_Sequence_Body)) {
        LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
            // Only time:Position objects are used; other events are skipped.
            if (ev->body.type != urids_.atomObject && ev->body.type != urids_.atomBlank) continue;
            if (ev->body.size < sizeof(LV2_Atom_Object_Body)) continue;
            const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
            if (obj->body.otype != urids_.timePosition) continue;
            std::int64_t at = ev->time.frames;
            // Event times are clamped into [done, frames], so an out-of-order or late event can
            // neither render backward nor past the block.
            if (at < static_cast<std::int64_t>(done)) at = done;
            if (at > static_cast<std::int64_t>(frames)) at = frames;
            // Audio before the event renders with the old transport state; the event's values
            // apply from its frame on.
            Render(done, static_cast<std::uint32_t>(at));
            done = static_cast<std::uint32_t>(at);
            TakePosition(obj);
        }
    }
    // The rest of the block, or all of it when no position arrived.
    Render(done, frames);
    const ReadoutSet& readouts = plug_->Readouts();
    // Readouts are written after the whole block, so they show its end.
    for (int i = 0; i < layout_.numReadouts; ++i)
        if (readoutPorts_[i]) *readoutPorts_[i] = static_cast<float>(readouts.Value(i));
}

LV2_State_Status Lv2Plugin::Save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    // Without a map the state and chunk URIDs are unknown and nothing can be stored.
    if (!store || !map_ || !urids_.state || !urids_.atomChunk) return LV2_STATE_ERR_NO_FEATURE;
    try {
        GrowBuffer bytes;
        if (!port_.SaveState(bytes)) return LV2_STATE_ERR_UNKNOWN;
        // One chunk, flagged as plain data and portable; the store function's status is returned
        // as is.
        return store(handle, urids_.state, bytes.Data(), bytes.Size(), urids_.atomChunk,
                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_State_Status Lv2Plugin::Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    if (!retrieve || !map_ || !urids_.state) return LV2_STATE_ERR_NO_FEATURE;
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const void* data = retrieve(handle, urids_.state, &size, &type, &flags);
    if (!data) return LV2_STATE_ERR_NO_PROPERTY;
    // Only a chunk is accepted; the flags are not checked.
    if (type != urids_.atomChunk) return LV2_STATE_ERR_BAD_TYPE;
    try {
        if (!port_.LoadState(data, size)) return LV2_STATE_ERR_UNKNOWN;
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
    // The restored values win over what the ports held; a port counts again
    // once the host changes it. Restoring never overlaps run.
    for (int i = 0; i < layout_.numParams; ++i) {
        // Marking each connected port seen, with its present bits, keeps the next Run from
        // overwriting the restored values with the ports' unchanged ones.
        seen_[i] = paramPorts_[i] != nullptr;
        if (paramPorts_[i]) lastSeen_[i] = Bits(*paramPorts_[i]);
    }
    return LV2_STATE_SUCCESS;
}

const LV2_State_Interface& Lv2Plugin::StateInterface() {
    // One static table shared by every instance. Each lambda finds its instance through the handle
    // and ignores flags and features.
    static const LV2_State_Interface state{
        [](LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle,
           std::uint32_t, const LV2_Feature* const*) {
            auto* p = static_cast<Lv2Plugin*>(instance);
            return p ? p->Save(store, handle) : LV2_STATE_ERR_UNKNOWN;
        },
        [](LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
           std::uint32_t, const LV2_Feature* const*) {
            auto* p = static_cast<Lv2Plugin*>(instance);
            return p ? p->Restore(retrieve, handle) : LV2_STATE_ERR_UNKNOWN;
        }};
    return state;
}

}  // namespace vexil::lv2
