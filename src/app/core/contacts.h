// The maker's contact numbers shown in the settings remark, the welcome
// window's contact text and its connection failure text.
#pragma once

namespace lt {

inline constexpr char kServiceContactNumber[] = "800012345";   // customer-service QQ
inline constexpr char kDownloadGroupNumber[] = "600054321";    // download QQ group

}  // namespace lt
