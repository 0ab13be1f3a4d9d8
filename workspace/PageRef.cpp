/*
 * Implements a page reference as a plain value, and a page list that tells its repository about
 * each page that enters or leaves it. The list installs a notify handler at construction and
 * removes it in the destructor. Pages are added as clones, so two lists never share a page object.
 */
#include "workspace/PageRef.h"

TPageRef::TPageRef() = default;

TPageRef::TPageRef(const QString &i_SourceGUID, int i_SourceIndex, int i_Rotation_deg,
                   int i_Threshold)
    : FSourceGUID(i_SourceGUID)
    , FSourceIndex(i_SourceIndex)
    , FRotation_deg(i_Rotation_deg)
    , FThreshold(i_Threshold)
{}

IPageRefPtr TPageRef::Clone() const
{
    // Copies all four fields into a new object, so rotating the clone leaves the source unchanged.
    return std::make_shared<TPageRef>(FSourceGUID, FSourceIndex, FRotation_deg, FThreshold);
}

bool TPageRef::IsValidSourceGUID() const
{
    return !FSourceGUID.isEmpty();
}

void TPageRef::Rotate(int i_Angle_deg)
{
    // 64-bit sum: a rotation read from a file may be any 32-bit value.
    const qint64 sum = static_cast<qint64>(FRotation_deg) + i_Angle_deg;
    // Example: 270 + 180 = 450 gives 90. A sum of -90 stays -90, so results range from -359 to
    // 359.
    FRotation_deg = static_cast<int>(sum % 360); // C++ % truncates: the sign of the sum stays
}

TPageRefList::TPageRefList(IDSMPtr i_AssociatedDSM)
    : FAssociatedDSM(std::move(i_AssociatedDSM))
{
    // Every add or remove on the base list reaches the repository through this handler.
    SetNotifyHandler([this](const IPageRefPtr &i_Item, TListNotification i_Action) {
        PageRefNotify(i_Item, i_Action);
    });
}

TPageRefList::~TPageRefList()
{
    // Cleared before the base list releases its items, so no DeleteRef is sent for them.
    SetNotifyHandler(nullptr);
}

IPageRefPtr TPageRefList::AddFrom(const IPageRefPtr &i_PageRefFrom, int i_Index)
{
    // A clone, so the new page never shares state with the page it was copied from.
    IPageRefPtr pageRef = i_PageRefFrom ? i_PageRefFrom->Clone() : std::make_shared<TPageRef>();
    if (i_Index == -1)
        Add(pageRef);
    else
        Insert(i_Index, pageRef);
    return pageRef;
}

void TPageRefList::PageRefNotify(const IPageRefPtr &i_Item, TListNotification i_Action)
{
    if (!FAssociatedDSM || !i_Item)
        return;
    // Every action other than Added is treated as a removal and sent as DeleteRef.
    if (i_Action == TListNotification::Added)
        FAssociatedDSM->AddRef(i_Item->GetSourceGUID());
    else
        FAssociatedDSM->DeleteRef(i_Item->GetSourceGUID());
}
