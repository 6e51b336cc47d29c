// The library's resources, each in a section of its own that a host reads from the file
// (".rsrc.<type>.<name>"), and the table through which the library reads them itself.
#include "adapter/framework/module_resources.h"

namespace {

// Version resource: file and product version, translation (US English, Unicode) and the
// string values, one "Key=value" a line.
__attribute__((section(".rsrc.VERSION.VS_VERSION_INFO"), used)) const char kVersionInfo[] =
    "FileVersion=230.0.0.0\n"
    "ProductVersion=230.0.0.0\n"
    "Translation=0409 04B0\n"
    "CompanyName=Kytheral\n"
    "FileDescription=KYT Calorvane2 for the Tessarine host\n"
    "InternalName=KYT Calorvane2.vst\n"
    "OriginalFilename=KYT Calorvane2.vst\n"
    "ProductName=KYT Calorvane2.vst\n";

}  // namespace

const CModuleResource kModuleResources[] = {
    {"VERSION", "VS_VERSION_INFO", kVersionInfo, sizeof kVersionInfo - 1},
};
const std::size_t kModuleResourceCount = sizeof kModuleResources / sizeof kModuleResources[0];
