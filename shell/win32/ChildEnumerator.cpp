// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildEnumerator.h"

#include <algorithm>

ChildEnumerator::ChildEnumerator(std::vector<LONG> children, ULONG next) : children_(std::move(children)), next_(next)
{
}

HRESULT ChildEnumerator::Next(ULONG wanted, VARIANT* children, ULONG* fetched)
{
    // Active Accessibility lets fetched be null only when a single child is asked for.
    if (!children || (wanted > 1 && !fetched))
        return E_POINTER;
    ULONG given = 0;
    for (; given < wanted && next_ < children_.size(); ++given, ++next_) {
        VariantInit(&children[given]);
        children[given].vt = VT_I4;
        children[given].lVal = children_[next_];
    }
    if (fetched)
        *fetched = given;
    // Fewer than wanted gives S_FALSE: 3 wanted with 2 left fills 2 entries.
    return given == wanted ? S_OK : S_FALSE;
}

HRESULT ChildEnumerator::Skip(ULONG count)
{
    const auto left = static_cast<ULONG>(children_.size()) - next_;
    // Clamped at the end, so next_ never passes the size and left never wraps below 0.
    next_ += std::min(count, left);
    return count <= left ? S_OK : S_FALSE;
}

HRESULT ChildEnumerator::Reset()
{
    next_ = 0;
    return S_OK;
}

HRESULT ChildEnumerator::Clone(IEnumVARIANT** copy)
{
    if (!copy)
        return E_POINTER;
    *copy = new ChildEnumerator(children_, next_);
    return S_OK;
}
