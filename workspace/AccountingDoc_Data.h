#pragma once

// The metadata of a document of an accounting-journal tray: the read-only flag and a comment
// ("document[comment]", absent when empty).

#include "workspace/MyMetadata.h"

class TAccountingDocMetadata : public TMyMetadata
{
public:
    static constexpr const char *KeyComment = "document[comment]";

    using TMyMetadata::TMyMetadata;

    const QString &Comment() const { return FComment; }
    void SetComment(const QString &i_Value);

protected:
    void SetDefaults() override;
    bool WriteFields() override;
    bool ReadFields() override;

private:
    QString FComment;
};
