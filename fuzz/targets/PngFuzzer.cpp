// The editor's PNG decoder, into a new surface and into an existing one. Both
// must agree: refuse the same files and give the same pixels.
#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/editor/Drel.h"
#include "fuzz/support/Finding.h"

// Decodes the same bytes twice, into a fresh surface and into an existing one, and reports any
// disagreement in acceptance, size or pixels.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<vexil::DrelSurface> created(vexil::DrelDecodePng(data, size, nullptr));
    // A small surface of fixed size, so the size comparison below shows whether decoding into it
    // took on the image's size.
    vexil::DrelMemorySurface existing(3, 5);
    const bool intoExisting = vexil::DrelDecodePng(data, size, &existing) != nullptr;
    if (!created) {
        if (intoExisting) fuzz::Finding("a PNG refused for a new surface decoded into one");
        return 0;
    }
    if (!intoExisting) fuzz::Finding("a PNG decoded into a new surface was refused for one");
    if (created->Width() <= 0 || created->Height() <= 0)
        fuzz::Finding("decoded to %d x %d pixels", created->Width(), created->Height());
    if (existing.Width() != created->Width() || existing.Height() != created->Height())
        fuzz::Finding("%d x %d pixels, but %d x %d into an existing surface", created->Width(),
                      created->Height(), existing.Width(), existing.Height());
    // Rows are compared as raw 32-bit pixels, Width() of them per row.
    for (int y = 0; y < created->Height(); ++y)
        if (std::memcmp(created->Row(y), existing.Row(y),
                        sizeof(std::uint32_t) * static_cast<std::size_t>(created->Width())) != 0)
            fuzz::Finding("row %d differs between the two decodes", y);
    return 0;
}
