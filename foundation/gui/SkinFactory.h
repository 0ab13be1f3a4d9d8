#pragma once

// The way every window reaches the skin: the program block creates the skin window, wraps it
// in a TSkinFactory and keeps it as gSkinFactory; windows call QynActiveSkin() (nullptr when
// no skin was set up, e.g. in tests that do not need one) and then the Assign* they need.

#include <memory>

class TFrmSkin;

class ISkinFactory
{
public:
    virtual ~ISkinFactory() = default;
    virtual TFrmSkin *GetSkin() const = 0;
};

// Keeps the skin window without owning it (its Qt parent, or the program block, frees it).
class TSkinFactory : public ISkinFactory
{
public:
    explicit TSkinFactory(TFrmSkin *i_FrmSkin)
        : FFrmSkin(i_FrmSkin)
    {}
    TFrmSkin *GetSkin() const override { return FFrmSkin; }

private:
    TFrmSkin *FFrmSkin;
};

extern std::shared_ptr<ISkinFactory> gSkinFactory;

// The skin window of gSkinFactory, or nullptr.
TFrmSkin *QynActiveSkin();
