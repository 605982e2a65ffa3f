// What a run needs before its first line, checked before it runs so that a
// problem is reported as what it is rather than at the first line that
// happens to need it: an output folder kdx-sim can write into (status 5)
// and, when a line needs the driver, a driver library it can load (status
// 4).
#pragma once

#include <string>

namespace kdxsim {

// The output folder `folder` (from -o; "" is the current directory, which
// is not checked) exists, or is created, and can be written into. False
// with a message naming the option:
//   -o: out.txt is a file, not a folder
//   -o: cannot create the folder /proc/out (No such file or directory)
bool CheckOutputFolder(const std::string& folder, std::string& error);

// The driver library at `path` loads, exports DllMain, DisplayInit and
// DrvEnableDriver, and leaves memory again when it is unloaded (so that the
// run can load it afresh). It is loaded as the host loads it, without
// calling it. `origin` names where the path came from ("--driver",
// "KDX_DRIVER", or "" for the build's default); the message leads with it:
//   --driver: the driver nope.so cannot be loaded (nope.so: cannot open shared object file: ...)
bool CheckDriver(const std::string& path, const std::string& origin, std::string& error);

}  // namespace kdxsim
