// Bookkeeping of DisableThreadLibraryCalls shared with the control API.
#pragma once

namespace kdxplatform::detail {

void ForgetThreadLibraryCallsModule();

}  // namespace kdxplatform::detail
