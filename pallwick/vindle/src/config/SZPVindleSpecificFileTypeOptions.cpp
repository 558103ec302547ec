// The class record of the file-type options base.
#include "pallwick/vindle/src/config/SZPVindleSpecificFileTypeOptions.h"

wxIMPLEMENT_ABSTRACT_CLASS(SZPVindleSpecificFileTypeOptions, IZPConfigurationObject);
