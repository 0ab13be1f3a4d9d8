/*
 * Returns the skin's file-type picture at an index, or an empty image without a skin.
 */
#include "app/acquire/gui/SkinFileTypePictures.h"

#include "foundation/gui/F_Skin.h"

QImage TSkinFileTypePictures::GetFileExtensionPicture(int i_Index) const
{
    return m_Skin ? m_Skin->GetFileExtensionPicture(i_Index).toImage() : QImage();
}
