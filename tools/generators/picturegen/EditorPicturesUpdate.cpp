// The update dialog and the missing-cabinet download window.
#include "EditorPictureStyle.h"

namespace editorpictures
{
void addUpdatePictures (std::vector<PictureSpec>&) {}
} // namespace editorpictures
