/*
 * Drives one VST 3 instance through its state, program and parameter calls, with no host context.
 * Load and Save wrap a stack-held IBStream that hands out reads in pieces, can misbehave at its
 * end and takes at most 5 bytes per write. Observe gathers every parameter's value and text plus a
 * saved state. PristineVst3 keeps one session per product name and reloads its first saved state
 * on each later request.
 */
#include "fuzz/support/Vst3Session.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "framework/vst3/Vst3Plugin.h"
#include "fuzz/support/Finding.h"

namespace fuzz {

namespace {

using namespace vexil::vst3;

// A stream of the host's, living on the caller's stack: its reference count
// is kept for the plug-in's sake and never deletes.
class Stream final : public IBStream {
  public:
    // Answers only for FUnknown and IBStream, both as this object; any other id clears *obj.
    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        if (SameId(iid, FUnknown::kIid) || SameId(iid, IBStream::kIid)) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Fixed counts, because the stream lives on the stack of Load or Save and a plug-in's
    // addRef/release pairs must never free it.
    uint32 VST3_API addRef() override { return 2; }
    uint32 VST3_API release() override { return 1; }

    tresult VST3_API read(void* buffer, int32 n, int32* got) override {
        if (got) *got = 0;
        if (n < 0 || !buffer) return kInvalidArgument;
        // at never passes in.size(), since each read advances it by at most left, so this
        // subtraction cannot wrap.
        const std::size_t left = in.size() - at;
        if (left == 0 && end == StreamEnd::Fails) return kResultFalse;
        // Each read gives the smallest of what was asked, what is left and piece: n 100, left 7,
        // piece 4 gives 4, then 3, then 0 (or kResultFalse under Fails).
        const std::size_t count = std::min({static_cast<std::size_t>(n), left, piece});
        if (count > 0) std::memcpy(buffer, in.data() + at, count);
        at += count;
        int32 told = static_cast<int32>(count);
        // Under Overstates the read that takes the last byte claims one more, so a final read of 3
        // bytes reports 4.
        if (at == in.size() && count > 0 && end == StreamEnd::Overstates) ++told;
        if (got) *got = told;
        return kResultOk;
    }
    tresult VST3_API write(void* buffer, int32 n, int32* wrote) override {
        if (wrote) *wrote = 0;
        if (n < 0 || !buffer) return kInvalidArgument;
        // Writes are cut to 5 bytes and the short count is reported, so a 12-byte write needs
        // three calls (5, 5, 2) from a plug-in that loops on partial writes.
        const int32 count = std::min<int32>(n, 5);
        const auto* b = static_cast<const std::uint8_t*>(buffer);
        out.insert(out.end(), b, b + count);
        if (wrote) *wrote = count;
        return kResultOk;
    }
    tresult VST3_API seek(int64, int32, int64*) override { return kNotImplemented; }
    tresult VST3_API tell(int64* pos) override {
        if (pos) *pos = static_cast<int64>(at);
        return kResultOk;
    }

    std::span<const std::uint8_t> in;
    std::size_t at = 0;
    std::size_t piece = 1;
    StreamEnd end = StreamEnd::Ends;
    Bytes out;
};

// Takes UTF-16 units up to the first zero or 128 units, keeps ASCII and turns every other unit
// into '?', so 'é' becomes '?'.
std::string Utf8(const String128 text) {
    std::string s;
    for (int i = 0; i < 128 && text[i]; ++i)
        s.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
    return s;
}

}  // namespace

Vst3Session::Vst3Session(const Product& product) : plugin_(new Vst3Plugin(product.model())) {
    // A refused initialize is reported as a finding, but the session is still built.
    if (plugin_->initialize(nullptr) != kResultOk)
        Finding("%s: the VST 3 instance refused initialize", product.name);
}

Vst3Session::~Vst3Session() {
    // terminate runs while this session still holds its reference; release then gives that
    // reference up.
    plugin_->terminate();
    plugin_->release();
}

bool Vst3Session::Load(std::span<const std::uint8_t> bytes, std::size_t piece, StreamEnd end,
                       bool component) {
    Stream stream;
    stream.in = bytes;
    // A piece of 0 would make every read return 0 bytes and look like the end of the stream, so it
    // is raised to 1.
    stream.piece = std::max<std::size_t>(1, piece);
    stream.end = end;
    const tresult r = component ? plugin_->setComponentState(&stream) : plugin_->setState(&stream);
    // Only kResultOk and kResultFalse are accepted answers, and only kResultOk counts as loaded.
    if (r != kResultOk && r != kResultFalse)
        Finding("VST 3 state: a load answered %d, neither ok nor false", static_cast<int>(r));
    return r == kResultOk;
}

bool Vst3Session::SelectProgram(int index) {
    vexil::VexilBase& plug = plugin_->Plug();
    // With fewer than two presets there is no choice, and the division below would be by zero.
    if (plug.NPresets() < 2 || index < 0 || index >= plug.NPresets()) return false;
    // Programs are spread evenly over 0..1: with 5 presets, index 2 gives 2/4 = 0.5.
    const double n = static_cast<double>(index) / (plug.NPresets() - 1);
    return plugin_->setParamNormalized(Vst3Plugin::kProgramId, n) == kResultOk;
}

Bytes Vst3Session::Save() {
    Stream stream;
    // Whatever was written is still returned after a failed getState.
    if (plugin_->getState(&stream) != kResultOk) Finding("VST 3 state: getState failed");
    return stream.out;
}

Observation Vst3Session::Observe() {
    Bytes values, texts;
    for (int32 i = 0; i < plugin_->getParameterCount(); ++i) {
        ParameterInfo info{};
        if (plugin_->getParameterInfo(i, info) != kResultOk)
            Finding("VST 3 state: no info for parameter %d", static_cast<int>(i));
        const ParamValue v = plugin_->getParamNormalized(info.id);
        // The negated range test also reports NaN, which fails both comparisons.
        if (!(v >= 0.0 && v <= 1.0))
            Finding("VST 3 state: parameter %u at %g, outside 0..1", info.id, v);
        AppendBytes(values, v);
        String128 text{};
        // Each converted text is appended with a zero byte after it; a parameter whose text query
        // fails adds nothing.
        if (plugin_->getParamStringByValue(info.id, v, text) == kResultOk) {
            const std::string s = Utf8(text);
            texts.insert(texts.end(), s.begin(), s.end());
            texts.push_back(0);
        }
    }
    return {{"values", values}, {"texts", texts}, {"state", Save()}};
}

Vst3Session& PristineVst3(const Product& product) {
    struct Kept {
        std::unique_ptr<Vst3Session> session;
        Bytes pristine;
    };
    // Sessions are keyed by product name and kept for the life of the process.
    static std::map<std::string, Kept> kept;
    Kept& k = kept[product.name];
    if (!k.session) {
        k.session = std::make_unique<Vst3Session>(product);
        k.pristine = k.session->Save();
    } else if (!k.session->Load(k.pristine, 1u << 20, StreamEnd::Ends, false)) {
        Finding("%s: the VST 3 instance refused the state it saved when created", product.name);
    }
    return *k.session;
}

}  // namespace fuzz
