// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ComObject.h"

#include <oaidl.h>
#include <vector>

/// The children of an accessible object as Active Accessibility hands out a set of them (the
/// selected rows, say): their child numbers, one VT_I4 each, fixed when the set is asked for.
class ChildEnumerator : public ComObject<IEnumVARIANT> {
public:
    explicit ChildEnumerator(std::vector<LONG> children, ULONG next = 0);

    HRESULT STDMETHODCALLTYPE Next(ULONG wanted, VARIANT* children, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override;

private:
    std::vector<LONG> children_;
    ULONG next_;
};
