// ZPVindleImageServices: what the headless core asks of the image library without linking it
// (the program keeps wxWidgets core out of runs that compare no pictures): the handler list
// and the content test, and the loading of the image document's classes. The program finds
// them in its images module ("vindle-images"), loaded on first use; a program or test that
// links the image library installs the linked ones (`fnLinkedImageServices`).
//
// Threads: main thread (the module is loaded once; the services themselves are any-thread).
#pragma once

#include "pallwick/common/images/ZPPictureCodecs.h"

#include <cstddef>
#include <string>
#include <vector>

struct SZPVindleImageServices
{
    std::vector<ZPPictureCodecs::SHandler> (*list_handlers)();
    bool (*can_read)(const void* data, std::size_t size);
};

// The installed services, else those of the images module (loaded now); null, with the
// reason in `error`, when the module cannot be loaded. Loading the module also registers the
// image document's classes.
const SZPVindleImageServices* fnImageServices(std::string& error);
// Installs `services` (null: the module's are used again).
void fnSetImageServices(const SZPVindleImageServices* services);

// The services over the linked image library (ZPVindleImageServicesLinked.cpp, part of the
// image library's users only).
const SZPVindleImageServices* fnLinkedImageServices();

// The images module's entry: "vindle_images_services", returning the module's services.
namespace ZPVindleImagesModule
{
using Services = const SZPVindleImageServices*();
constexpr const char* name = "vindle-images";
constexpr const char* services = "vindle_images_services";
} // namespace ZPVindleImagesModule
