#include "platform/Version.h"

// Two steps are needed: ## blocks expansion of its operands, so the outer macro expands
// ZM_VERSION_TEXT first.
#define ZM_WIDEN2(x) u##x
#define ZM_WIDEN(x) ZM_WIDEN2(x)

const char16_t* GetFileVersionText()
{
    return ZM_WIDEN(ZM_VERSION_TEXT);
}
