#pragma once

// The skin's file-type pictures as the supported-file tables read them: each row of the tables
// takes the picture at its index, so that a document of a type without a viewer still shows
// what it is (in the tree, as its tray thumbnail and in place of the document and page views).

#include "workspace/FileSupport.h"

class TFrmSkin;

class TSkinFileTypePictures : public IFileTypePictureSource
{
public:
    // zeSkin: not owned, outlives this object; nullptr gives no pictures.
    explicit TSkinFileTypePictures(const TFrmSkin *zeSkin)
        : m_Skin(zeSkin)
    {}
    QImage GetFileExtensionPicture(int i_Index) const override;

private:
    const TFrmSkin *m_Skin;
};
