#pragma once
// The one parameter of a property's get (its result) and of its put, by
// type, shared by the dispatch tables of the server's classes.

#include "platform/com/dispatch.h"

namespace vexo::automation {

inline constexpr std::uint8_t kRet = com::kParamOut | com::kParamRetval;
inline constexpr com::ParamDesc kTextRet[] = {{"pVal", com::VT_BSTR, kRet}};
inline constexpr com::ParamDesc kTextIn[] = {{nullptr, com::VT_BSTR, com::kParamIn}};
inline constexpr com::ParamDesc kLongRet[] = {{"pVal", com::VT_I4, kRet}};
inline constexpr com::ParamDesc kLongIn[] = {{nullptr, com::VT_I4, com::kParamIn}};
inline constexpr com::ParamDesc kDispRet[] = {{"pVal", com::VT_DISPATCH, kRet}};

}  // namespace vexo::automation
