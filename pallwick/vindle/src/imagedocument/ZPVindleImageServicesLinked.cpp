// The image services over the linked image library: what the images module hands the
// program, and what tests install.
#include "pallwick/vindle/src/imagedocument/ZPVindleImageServices.h"

namespace
{
const SZPVindleImageServices linked = {&ZPPictureCodecs::list_handlers,
                                       &ZPPictureCodecs::can_read};
} // namespace

const SZPVindleImageServices* fnLinkedImageServices()
{
    return &linked;
}
