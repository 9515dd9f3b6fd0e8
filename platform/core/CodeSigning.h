#pragma once

namespace platform {

// What the running copy's code signature says about it. Copies of Quor on
// this platform are never sandboxed: they are not distributed through a
// store that confines them.
class CodeSigning {
public:
    static bool isSandboxed() { return false; }
};

} // namespace platform
