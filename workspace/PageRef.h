#pragma once

// TPageRef: the value object behind IPageRef. TPageRefList: the page list of a document, which
// reports every page that enters or leaves it to its repository (AddRef / DeleteRef).

#include "workspace/DSM.h"

class TPageRef : public IPageRef
{
public:
    // The empty page reference: no source, index -1, rotation 0, threshold -1.
    TPageRef();
    TPageRef(const QString &i_SourceGUID, int i_SourceIndex, int i_Rotation_deg, int i_Threshold);

    IPageRefPtr Clone() const override;
    bool IsValidSourceGUID() const override;
    QString GetSourceGUID() const override { return FSourceGUID; }
    int GetSourceIndex() const override { return FSourceIndex; }
    int GetRotation_deg() const override { return FRotation_deg; }
    void SetRotation_deg(int i_Value) override { FRotation_deg = i_Value; }
    int GetThreshold() const override { return FThreshold; }
    void SetThreshold(int i_Value) override { FThreshold = i_Value; }
    void Rotate(int i_Angle_deg) override;

private:
    QString FSourceGUID;
    int FSourceIndex = -1;
    int FRotation_deg = 0;
    int FThreshold = -1;
};

class TPageRefList : public TPageRefListBase
{
public:
    explicit TPageRefList(IDSMPtr i_AssociatedDSM);
    // The handler is removed first: releasing a list never releases references.
    ~TPageRefList() override;

    // A copy of i_PageRefFrom (the empty reference for nullptr), appended for i_Index = -1,
    // otherwise inserted at i_Index (0..Count; other values throw std::out_of_range).
    IPageRefPtr AddFrom(const IPageRefPtr &i_PageRefFrom, int i_Index);
    IPageRefPtr GetPageRefByIndex(int i_Index) const { return MyGetItem(i_Index); }

    // Rebinds without counting anything.
    void SetAssociatedDSM(IDSMPtr i_DSM) { FAssociatedDSM = std::move(i_DSM); }
    const IDSMPtr &AssociatedDSM() const { return FAssociatedDSM; }

private:
    void PageRefNotify(const IPageRefPtr &i_Item, TListNotification i_Action);

    IDSMPtr FAssociatedDSM;
};
