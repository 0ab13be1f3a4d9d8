#pragma once

// Progress report of a converter, sent before each page. It lives only for the duration of the
// progress callback: a receiver copies what it needs.

#include "foundation/QynCallbacks.h"

#include <QString>

class TQynVoodooXConverterMessage : public TQynProcessMessage
{
public:
    TQynVoodooXConverterMessage(int i_TotalPage, int i_CurrentPage,
                                const QString &i_DetailledMessage);

    // Page i of n gives i * 100 / n; 0 when the total is unknown (0).
    double Progression_prct() const { return FProgression_prct; }
    int TotalPage() const { return FTotalPage; }
    int CurrentPage() const { return FCurrentPage; }
    const QString &DetailledMessage() const { return FDetailledMessage; }

private:
    double FProgression_prct = 0;
    int FTotalPage = 0;
    int FCurrentPage = 0;
    QString FDetailledMessage;
};
