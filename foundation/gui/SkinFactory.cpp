/*
 * Holds the process-wide skin factory; QynActiveSkin gives nullptr until one is set.
 */
#include "foundation/gui/SkinFactory.h"

std::shared_ptr<ISkinFactory> gSkinFactory;

TFrmSkin *QynActiveSkin()
{
    return gSkinFactory ? gSkinFactory->GetSkin() : nullptr;
}
