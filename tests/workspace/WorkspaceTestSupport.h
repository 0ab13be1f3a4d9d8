#pragma once

// Small helpers shared by the workspace tests: file bytes, file creation and the reference
// recount that every counting scenario is checked against.

#include "workspace/DocumentSourceManager.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <gtest/gtest.h>

namespace wstest {

inline QByteArray ReadBytes(const QString &i_File)
{
    QFile f(i_File);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline bool WriteBytes(const QString &i_File, const QByteArray &i_Bytes)
{
    QDir().mkpath(QFileInfo(i_File).path());
    QFile f(i_File);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(i_Bytes) == i_Bytes.size();
}

inline QByteArray Bom()
{
    return QByteArrayLiteral("\xEF\xBB\xBF");
}

// Every held source's count equals the references of every .docref under the documents root,
// and the index on the disk says the same.
inline void ExpectCountsMatchRecount(const TDocumentSourceManager &i_DSM)
{
    const QHash<QString, int> counts =
        TDocumentSourceManager::CountReferences(i_DSM.DocumentsRoot());
    for (const auto &[guid, source] : i_DSM.Dictionary())
        EXPECT_EQ(source->GetRefCount(), counts.value(guid, 0)) << guid.toStdString();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        EXPECT_TRUE(i_DSM.Dictionary().count(it.key()))
            << "referenced source not held: " << it.key().toStdString();
    // The disk already holds the same counts (nothing waits for a later save).
    const TDocumentSourceManagerPtr onDisk =
        TDocumentSourceManager::Load(i_DSM.Repository(), false, i_DSM.DocumentsRoot());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->GetFileCount(), i_DSM.GetFileCount());
    for (const auto &[guid, source] : i_DSM.Dictionary()) {
        const auto it = onDisk->Dictionary().find(guid);
        ASSERT_NE(it, onDisk->Dictionary().end());
        EXPECT_EQ(it->second->GetRefCount(), source->GetRefCount());
    }
}

} // namespace wstest
