/*
 * Looks up the bytes of a resource by numeric id and type string. On Windows it asks the module
 * holding this code for the resource and locks it in memory; elsewhere it scans a linked-in table
 * for the first entry whose id and type both match and that has data. Any failure gives the empty
 * result.
 */
#include "framework/platform/Resources.h"

#include <cstring>

#include "framework/platform/Module.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#if !defined(_WIN32)
// Provided by the plug-in library; weak so that libraries and tests without
// resources still link (the addresses are then null).
extern "C" {
extern const vexil::ResourceEntry quorvex_resource_table[] __attribute__((weak));
extern const int quorvex_resource_count __attribute__((weak));
}
#endif

namespace vexil {

#if defined(_WIN32)

ResourceBytes FindResourceBytes(int id, const char* type) {
    if (!type) return {};
    HMODULE module = static_cast<HMODULE>(ModuleHandle());
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return {};
    const void* data = LockResource(loaded);
    DWORD size = SizeofResource(module, found);
    // A resource that is found but has no bytes counts as missing.
    if (!data || size == 0) return {};
    return {static_cast<const unsigned char*>(data), static_cast<std::size_t>(size)};
}

#else

ResourceBytes FindResourceBytes(int id, const char* type) {
    // With weak linkage an absent symbol has a null address, so the address of the count is tested
    // before the count is read.
    if (!type || !&quorvex_resource_count || !quorvex_resource_table) return {};
    for (int i = 0; i < quorvex_resource_count; ++i) {
        const ResourceEntry& e = quorvex_resource_table[i];
        if (e.id == id && e.type && std::strcmp(e.type, type) == 0 && e.data)
            return {e.data, e.size};
    }
    return {};
}

#endif

}  // namespace vexil
