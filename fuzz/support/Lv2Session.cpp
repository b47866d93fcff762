/*
 * Hosts a product through the LV2 adapter. The constructor supplies a URID map feature, connects
 * every port to buffers the session owns, activates the instance and runs one block. Load parses
 * the byte form into Property records, lets the plug-in's restore pull them through Retrieve, then
 * runs a block and checks that the parameters held. Save turns each property the plug-in stores
 * back into the same byte form, checking its key, type and flags on the way. Map numbers URIs in
 * the order they are first asked for, so key and type ids stay stable for a session's life.
 */
#include "fuzz/support/Lv2Session.h"

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cstring>

#include "framework/core/VexilBase.h"
#include "framework/lv2/Lv2Layout.h"
#include "framework/lv2/Lv2Plugin.h"
#include "fuzz/support/Finding.h"
#include "fuzz/support/Vst2Session.h"

namespace fuzz {

namespace {

// Frames per Run; also the length of each of the six audio buffers.
constexpr std::uint32_t kBlock = 64;
// Seven bytes: 1 key, 1 type, 1 flags, 4 size.
constexpr std::size_t kHeader = 7;  // key, type, flags, size

// Indexed by the Lv2Type value; Unmapped has no entry, which the static_assert pins, so TypeFor
// maps it to 0.
const char* const kTypeUris[] = {LV2_ATOM__Chunk, LV2_ATOM__String, LV2_ATOM__Int, LV2_ATOM__Path,
                                 LV2_ATOM__URID};
static_assert(std::size(kTypeUris) + 1 == static_cast<std::size_t>(Lv2Type::kCount));

// The state property of every product, made once.
const std::vector<std::string>& StateUris() {
    // Built on first use from a throwaway model of each product, in the order of Products(), so an
    // index here is a product's position there.
    static const std::vector<std::string> uris = [] {
        std::vector<std::string> out;
        for (const Product& product : Products()) {
            std::unique_ptr<vexil::VexilBase> model(product.model());
            out.push_back(vexil::lv2::StateUri(model->Info()));
        }
        return out;
    }();
    return uris;
}

}  // namespace

void AppendLv2Property(Bytes& out, Lv2Key key, Lv2Type type, std::uint32_t flags,
                       std::span<const std::uint8_t> value) {
    out.push_back(static_cast<std::uint8_t>(key));
    out.push_back(static_cast<std::uint8_t>(type));
    out.push_back(static_cast<std::uint8_t>(flags));
    const auto size = static_cast<std::uint32_t>(value.size());
    // The size goes out little-endian: 300 (0x12C) becomes 2C 01 00 00. The flags keep only their
    // low byte.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    out.insert(out.end(), value.begin(), value.end());
}

Lv2Session::Lv2Session(const Product& product) : product_(product) {
    // The map callback finds the session through this handle, so the session has to stay at its
    // address for as long as the plug-in lives.
    map_.handle = this;
    map_.map = [](LV2_URID_Map_Handle handle, const char* uri) {
        return static_cast<Lv2Session*>(handle)->Map(uri);
    };
    mapFeature_ = {LV2_URID__map, &map_};
    const LV2_Feature* features[] = {&mapFeature_, nullptr};
    plugin_ = vexil::lv2::Lv2Plugin::Create(kSessionRate, features, product.model);
    if (!plugin_) Finding("%s: the LV2 adapter made no instance", product.name);

    const vexil::lv2::PortLayout& layout = plugin_->Layout();
    vexil::VexilBase& plug = plugin_->Plug();
    // The controls start at the values a new model's parameters hold, so Run writes those values
    // back into the ports.
    for (int i = 0; i < layout.numParams; ++i)
        controls_.push_back(static_cast<float>(plug.Param(i)->Value()));
    readouts_.assign(static_cast<std::size_t>(layout.numReadouts), 0.0f);
    // Six blocks: audio in L/R at 0 and 64, out L/R at 128 and 192, side-chain L/R at 256 and 320.
    audio_.assign(6 * kBlock, 0.0f);
    // Four 64-bit words give 32 aligned bytes for the sequence header and its body.
    atom_.assign(4, 0);
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(atom_.data());
    // The atom size covers the body alone, so the sequence holds no events.
    sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
    sequence->atom.type = Map(LV2_ATOM__Sequence);

    for (int c = 0; c < 2; ++c) {
        plugin_->Connect(vexil::lv2::PortLayout::kAudioIn + c, &audio_[c * kBlock]);
        plugin_->Connect(vexil::lv2::PortLayout::kAudioOut + c, &audio_[(2 + c) * kBlock]);
        // Side-chain ports exist only when the layout gives one (sideChain >= 0).
        if (layout.sideChain >= 0)
            plugin_->Connect(layout.sideChain + c, &audio_[(4 + c) * kBlock]);
    }
    plugin_->Connect(layout.atomIn, atom_.data());
    for (int i = 0; i < layout.numParams; ++i)
        plugin_->Connect(layout.firstParam + i, &controls_[i]);
    for (int i = 0; i < layout.numReadouts; ++i)
        plugin_->Connect(layout.FirstReadout() + i, &readouts_[i]);
    plugin_->Activate();
    // One block runs before any state call, as a host would run it.
    Run();
}

Lv2Session::~Lv2Session() {
    if (!plugin_) return;
    // The instance is deactivated before it is deleted.
    plugin_->Deactivate();
    delete plugin_;
}

LV2_URID Lv2Session::Map(const char* uri) {
    // try_emplace keeps an existing id, and a new URI gets size()+1, so ids run 1, 2, 3… and 0,
    // LV2's value for no mapping, is never handed out.
    const auto [at, added] = ids_.try_emplace(uri, static_cast<LV2_URID>(ids_.size() + 1));
    return at->second;
}

LV2_URID Lv2Session::KeyFor(Lv2Key key) {
    const auto& uris = StateUris();
    // The product's position comes from pointer arithmetic, so product_ must be an element of
    // Products() itself, not a copy.
    const std::size_t own = static_cast<std::size_t>(&product_ - Products().data());
    switch (key) {
        case Lv2Key::Ours:
            return Map(uris[own].c_str());
        case Lv2Key::OtherProducts:
            // The next product's URI, wrapping round: with four products, the last gets the
            // first's.
            return Map(uris[(own + 1) % uris.size()].c_str());
        case Lv2Key::Unknown:
            return Map("urn:fuzz:not-a-state-property");
        default:
            // Unmapped maps to 0.
            return 0;
    }
}

LV2_URID Lv2Session::TypeFor(Lv2Type type) {
    const auto t = static_cast<std::size_t>(type);
    // Indexes past the table, such as Unmapped (5), give 0.
    return t < std::size(kTypeUris) ? Map(kTypeUris[t]) : 0;
}

const void* Lv2Session::Retrieve(void* handle, std::uint32_t key, std::size_t* size,
                                 std::uint32_t* type, std::uint32_t* flags) {
    auto* self = static_cast<Lv2Session*>(handle);
    // A linear scan, so the first property with a key wins; null out-pointers are skipped, and a
    // missing key gives null.
    for (const Property& p : self->properties_) {
        if (p.key != key) continue;
        if (size) *size = p.size;
        if (type) *type = p.type;
        if (flags) *flags = p.flags;
        return p.value.get();
    }
    return nullptr;
}

bool Lv2Session::Load(std::span<const std::uint8_t> bytes) {
    properties_.clear();
    // Parsing stops when fewer than 7 bytes remain; those trailing bytes are ignored.
    for (std::size_t at = 0; at + kHeader <= bytes.size();) {
        Property p;
        // Each byte is taken modulo the enumerator count, so every byte picks something: a key
        // byte of 6 gives Unknown.
        p.key = KeyFor(static_cast<Lv2Key>(bytes[at] % static_cast<int>(Lv2Key::kCount)));
        p.type = TypeFor(static_cast<Lv2Type>(bytes[at + 1] % static_cast<int>(Lv2Type::kCount)));
        p.flags = bytes[at + 2];
        std::uint32_t declared = 0;
        for (int i = 0; i < 4; ++i) declared |= std::uint32_t(bytes[at + 3 + i]) << (8 * i);
        at += kHeader;
        // The declared size is clipped to what is left: with 10 bytes left and 1000 declared, the
        // value takes 10 bytes and parsing ends.
        p.size = std::min<std::size_t>(declared, bytes.size() - at);
        p.value.reset(new std::uint8_t[p.size]);
        std::copy_n(bytes.data() + at, p.size, p.value.get());
        at += p.size;
        properties_.push_back(std::move(p));
    }
    // Restore pulls its properties through Retrieve with this session as handle, no flags and no
    // features.
    const LV2_State_Status status =
        vexil::lv2::Lv2Plugin::StateInterface().restore(plugin_, &Retrieve, this, 0, nullptr);
    // The values go with the call: a plug-in that kept a pointer into them
    // reads freed memory from here on.
    properties_.clear();
    // The ports still hold what they held before: the block must not put
    // their values back over the restored ones.
    const Bytes restored = Values();
    Run();
    // Checked only when the plug-in accepted the state; a refused load has no restored values to
    // keep.
    if (status == LV2_STATE_SUCCESS && Values() != restored)
        Finding("%s: LV2 state: the block after the restore changed the parameters", product_.name);
    return status == LV2_STATE_SUCCESS;
}

Bytes Lv2Session::Save() {
    struct Store {
        Lv2Session* session;
        Bytes bytes;
        // Counts stores, so that a second one is caught.
        int count = 0;
    } store{this, {}};
    const LV2_State_Status status = vexil::lv2::Lv2Plugin::StateInterface().save(
        plugin_,
        [](LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
           std::uint32_t type, std::uint32_t flags) -> LV2_State_Status {
            auto* s = static_cast<Store*>(handle);
            // Only the product's own state key may be stored.
            if (key != s->session->KeyFor(Lv2Key::Ours))
                Finding("LV2 state: a property other than the product's state was stored");
            if (++s->count > 1) Finding("LV2 state: the state property was stored twice");
            // The byte form keeps flags in one byte, so higher bits could not round-trip.
            if (flags > 0xff) Finding("LV2 state: unknown flags %#x", flags);
            if (!value && size > 0) Finding("LV2 state: a null value of %zu bytes", size);
            // Finds the type's index in kTypeUris; a type with no match aborts, so t is always a
            // valid index afterwards.
            int t = 0;
            while (t < static_cast<int>(std::size(kTypeUris)) &&
                   type != s->session->TypeFor(static_cast<Lv2Type>(t)))
                ++t;
            if (t == static_cast<int>(std::size(kTypeUris)))
                Finding("LV2 state: a value of type %u", type);
            const auto* b = static_cast<const std::uint8_t*>(value);
            // A null value of size 0 is written as an empty span.
            AppendLv2Property(s->bytes, Lv2Key::Ours, static_cast<Lv2Type>(t), flags,
                              std::span(b, b ? size : 0));
            return LV2_STATE_SUCCESS;
        },
        &store, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    if (status != LV2_STATE_SUCCESS) Finding("LV2 state: save failed (%d)", status);
    return store.bytes;
}

Bytes Lv2Session::Values() {
    vexil::VexilBase& plug = plugin_->Plug();
    Bytes values;
    // The current program goes first, then each parameter's raw value.
    AppendBytes(values, plug.CurrentPreset());
    for (int i = 0; i < plug.NParams(); ++i) AppendBytes(values, plug.Param(i)->Value());
    return values;
}

Observation Lv2Session::Observe() {
    vexil::VexilBase& plug = plugin_->Plug();
    Bytes texts;
    for (int i = 0; i < plug.NParams(); ++i) {
        char text[vexil::IParameter::kTextSize] = {};
        plug.Param(i)->FormatCurrent(text);
        // Each text is followed by its terminating zero, which keeps the texts apart.
        texts.insert(texts.end(), text, text + strnlen(text, sizeof text) + 1);
    }
    return {{"program and values", Values()}, {"texts", texts}, {"state", Save()}};
}

void Lv2Session::Run() {
    // Inputs are silent and outputs are cleared before every block.
    std::fill(audio_.begin(), audio_.end(), 0.0f);
    plugin_->Run(kBlock);
}

Lv2Session& PristineLv2(const Product& product) {
    struct Kept {
        std::unique_ptr<Lv2Session> session;
        Bytes pristine;
    };
    // Keyed by the product's address, so the product must come from Products().
    static std::map<const Product*, Kept> kept;
    Kept& k = kept[&product];
    if (!k.session) {
        k.session = std::make_unique<Lv2Session>(product);
        k.pristine = k.session->Save();
    } else if (!k.session->Load(k.pristine)) {
        Finding("%s: the LV2 instance refused the state it saved when created", product.name);
    }
    return *k.session;
}

}  // namespace fuzz
