// The image services: installed ones, else the images module's.
#include "pallwick/vindle/src/imagedocument/ZPVindleImageServices.h"

#include "pallwick/vindle/src/app/ZPVindleModules.h"

namespace
{
// Keeps one services pointer, filled by fnSetImageServices or by the first successful
// fnImageServices call, and hands it out until it is replaced. While it is null, each request
// tries the module again, so a failed load is not remembered.
const SZPVindleImageServices* installed = nullptr;
} // namespace

const SZPVindleImageServices* fnImageServices(std::string& error)
{
    if (installed)
        return installed;
    auto* entry = fnProgramModuleEntry<ZPVindleImagesModule::Services>(
        ZPVindleImagesModule::name, ZPVindleImagesModule::services, error);
    if (!entry)
        return nullptr;
    installed = entry();
    if (!installed)
        error = "the images module gives no services";
    return installed;
}

void fnSetImageServices(const SZPVindleImageServices* services)
{
    installed = services;
}
