#pragma once

// Radio behaviour for tray buttons across parents: exactly one of them stays down. Shared by
// std::shared_ptr between the main window and every button it manages; it keeps only a guarded
// pointer to the button that is down, so a destroyed button is simply forgotten.

#include "foundation/gui/QynINotifierManager.h"

#include <QPointer>

class TQynCyFlatGriddedButton;

class TQyncyFGButtonStateManager : public INotifierManager
{
public:
    bool Notify(QObject *i_o) override;
    QObject *GetNotifiedObject() const override { return m_NotifiedObject.data(); }
    // The current object when it is a tray button, else nullptr.
    TQynCyFlatGriddedButton *GetNotifiedButton() const;

private:
    QPointer<QObject> m_NotifiedObject;
};
