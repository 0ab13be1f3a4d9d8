#pragma once
// Progress of the paged REST reads, handed to the caller's progress callback and destroyed
// right after the call: receivers must not keep it.

#include "foundation/QynCallbacks.h"

#include <QString>

class TRestProcessMessage : public TQynProcessMessage
{
public:
    TRestProcessMessage(const QString &i_Description, int i_Progression)
        : FDescription(i_Description)
        , FProgression(i_Progression)
    {}
    const QString &Description() const { return FDescription; }
    // Items loaded before this page, or -1 when unknown.
    int Progression() const { return FProgression; }

private:
    QString FDescription;
    int FProgression;
};
