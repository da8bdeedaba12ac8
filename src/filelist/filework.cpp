// FileWork: the interface has no code of its own; this file gives it its meta-object.
#include "filelist/filework.h"
