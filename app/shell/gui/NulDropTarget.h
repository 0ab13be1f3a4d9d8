#pragma once

// A drop target that refuses every drop: installed as an event filter on a widget (and its
// children), it answers drag enter, drag move and drop with "no action" and swallows them, so
// the pointer shows that nothing can be dropped and the data is never read.

#include <QObject>

class TNulDropTarget : public QObject
{
    Q_OBJECT
public:
    explicit TNulDropTarget(QObject *i_Parent = nullptr);

protected:
    bool eventFilter(QObject *i_Watched, QEvent *i_Event) override;
};
