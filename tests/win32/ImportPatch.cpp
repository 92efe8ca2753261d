// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportPatch.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Makes the slot writable for one pointer's width, stores the value, then restores the protection
// the first call reported, because the import address table may be read-only once the image is
// loaded.
void put(void** slot, void* value)
{
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

} // namespace

ImportPatch::ImportPatch(const char* dll, const char* function, void* standIn)
{
    // The base is the executable's own image, so only imports made directly by the program's
    // module are redirected; calls made from inside loaded DLLs keep their own tables.
    auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* const headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // Walks the import descriptors up to the zeroed terminator, or until a slot has been found, so
    // the first library whose name matches wins.
    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0 && slot_ == nullptr; ++library) {
        // Compared without case because the table's spelling of the library, such as
        // "KERNEL32.dll", need not match the caller's case.
        if (_stricmp(reinterpret_cast<const char*>(base + library->Name), dll) != 0)
            continue;
        // The name table and the address table run in parallel: entry i of one describes entry i
        // of the other, so both pointers advance together.
        const auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; name->u1.AddressOfData != 0; ++name, ++slot) {
            // Imports by ordinal carry no name to compare; a function imported only that way is
            // never found and the constructor throws.
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                slot_ = reinterpret_cast<void**>(&slot->u1.Function);
                break;
            }
        }
    }
    if (slot_ == nullptr)
        throw std::runtime_error(std::string("this program does not import ") + function + " from " + dll);
    // Saved before the overwrite so that the destructor can put it back and original() can return
    // the real function.
    original_ = *slot_;
    put(slot_, standIn);
}

ImportPatch::~ImportPatch()
{
    put(slot_, original_);
}
