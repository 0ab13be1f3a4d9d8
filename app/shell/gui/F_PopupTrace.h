#pragma once

// "Trace": a utility window listing text lines in a read-only memo. Created at start-up by the
// program block; no flow of the program shows it.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

class TFrmPopupMessage : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPopupMessage(QWidget *i_Parent = nullptr);

    void Add(const QString &i_Str);
    void Add(const QStringList &i_StrList);
    void ClearMessage();

    QPlainTextEdit *Memo1 = nullptr;
};
