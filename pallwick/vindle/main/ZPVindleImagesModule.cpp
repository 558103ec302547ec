// The entry of the program's images module, which runs that compare pictures load: the image
// library's services for the core. Loading the module registers the image document's
// classes. Built as a shared module whose references to the headless core resolve against
// the executable.
#include "pallwick/vindle/src/imagedocument/ZPVindleImageServices.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) const SZPVindleImageServices* vindle_images_services()
{
    static_assert(std::is_same_v<decltype(vindle_images_services), ZPVindleImagesModule::Services>);
    return fnLinkedImageServices();
}
