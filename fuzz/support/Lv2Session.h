// A product opened through the LV2 adapter in process, as an LV2 host holds
// it: a URID map, every port connected (controls at their defaults, audio
// silent), activated, and its state saved and restored through the state
// interface the plug-in hands out.
//
// A state is a list of properties as a host's retrieve function hands them
// back, written as bytes (the lv2_state target's input after its first byte):
//   byte 0      key: 0 the product's state property, 1 another product's,
//               2 a URI the plug-in does not know, 3 the unmapped id 0
//   byte 1      type: 0 atom:Chunk, 1 atom:String, 2 atom:Int, 3 atom:Path,
//               4 atom:URID, 5 the unmapped id 0
//   byte 2      flags (LV2_State_Flags)
//   bytes 3..6  value size, little-endian
//   then the value: that many bytes, or as many as are left (truncated).
// Properties follow each other to the end; the first with a key wins.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fuzz/support/Products.h"
#include "fuzz/support/StateCheck.h"

namespace vexil::lv2 {
class Lv2Plugin;
}  // namespace vexil::lv2

namespace fuzz {

enum class Lv2Key : std::uint8_t { Ours, OtherProducts, Unknown, Unmapped, kCount };
enum class Lv2Type : std::uint8_t { Chunk, String, Int, Path, Urid, Unmapped, kCount };

// One property of a state in the byte form above.
void AppendLv2Property(Bytes& out, Lv2Key key, Lv2Type type, std::uint32_t flags,
                       std::span<const std::uint8_t> value);

class Lv2Session {
  public:
    explicit Lv2Session(const Product& product);
    ~Lv2Session();
    Lv2Session(const Lv2Session&) = delete;
    Lv2Session& operator=(const Lv2Session&) = delete;

    vexil::lv2::Lv2Plugin& Plugin() { return *plugin_; }
    // Restores the state in the byte form above, then runs one short block
    // with the ports as they were, as a host does after loading a session
    // (a finding when that block undoes the restored values). True when the
    // plug-in accepted the state.
    bool Load(std::span<const std::uint8_t> bytes);
    // What the plug-in stores, in the byte form above.
    Bytes Save();
    // Every parameter's value and text, the current program, the saved state.
    Observation Observe();
    // Runs a block of silence with the ports as they are.
    void Run();

  private:
    struct Property {
        LV2_URID key = 0, type = 0;
        std::uint32_t flags = 0;
        std::size_t size = 0;
        // Exactly 'size' bytes on the heap, so that reading past the value is
        // a sanitizer report.
        std::unique_ptr<std::uint8_t[]> value;
    };
    LV2_URID Map(const char* uri);
    // The current program and every parameter's value.
    Bytes Values();
    LV2_URID KeyFor(Lv2Key key);
    LV2_URID TypeFor(Lv2Type type);
    static const void* Retrieve(void* handle, std::uint32_t key, std::size_t* size,
                                std::uint32_t* type, std::uint32_t* flags);

    const Product& product_;
    std::map<std::string, LV2_URID> ids_;
    LV2_URID_Map map_{};
    LV2_Feature mapFeature_{};
    vexil::lv2::Lv2Plugin* plugin_ = nullptr;
    std::vector<float> controls_;
    std::vector<float> readouts_;
    std::vector<float> audio_;
    std::vector<std::uint64_t> atom_;  // an empty sequence, 8-byte aligned
    std::vector<Property> properties_;
};

// One kept session per product, put back in its just-created state (by
// restoring the state it saved then) before it is handed out.
Lv2Session& PristineLv2(const Product& product);

}  // namespace fuzz
