#pragma once

// A small file system of the test's own that it can fill to the last byte: a tmpfs mounted in
// a temporary folder when the test runs as root. Elsewhere there is no mount: Fill() then
// makes every write of this process that grows a file fail (a file size limit of 0, the
// kernel's EFBIG), which the program sees as a full disk too.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

class TFullDisk
{
public:
    // In a temporary folder of its own.
    explicit TFullDisk(int i_iKiloBytes = 1024)
        : m_Path(m_Dir.path())
    {
        if (m_Dir.isValid())
            Mount(i_iKiloBytes);
    }
    // On an existing folder (made when missing), whose content it hides until the end.
    TFullDisk(const QString &i_StrMountPoint, int i_iKiloBytes)
        : m_Path(i_StrMountPoint)
    {
        if (QDir().mkpath(m_Path))
            Mount(i_iKiloBytes);
    }
    ~TFullDisk()
    {
        Free();
        if (m_bMounted)
            ::umount2(QFile::encodeName(m_Path), MNT_DETACH);
    }
    TFullDisk(const TFullDisk &) = delete;
    TFullDisk &operator=(const TFullDisk &) = delete;

    bool IsValid() const { return QFileInfo(m_Path).isDir(); }
    // True on a real file system of its own (root); false under the file size limit.
    bool IsMounted() const { return m_bMounted; }
    QString Path() const { return m_Path; }
    QString FilePath(const QString &i_Name) const { return m_Path + u'/' + i_Name; }

    // Takes every free block; a later write that needs one fails. True when the disk is full.
    bool Fill()
    {
        if (!m_bMounted) {
            ::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &m_SavedLimit);
            rlimit none = m_SavedLimit;
            none.rlim_cur = 0;
            m_bLimited = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
            return m_bLimited;
        }
        const int fd = ::open(QFile::encodeName(FilePath(".filler")).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(64 * 1024, 'f');
        // Large blocks first, then single bytes for what is left of the last page.
        for (const qsizetype size : {block.size(), qsizetype(1)}) {
            while (::write(fd, block.constData(), static_cast<size_t>(size)) > 0) {
            }
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

    // Frees the space Fill took.
    void Free()
    {
        if (m_bLimited) {
            ::setrlimit(RLIMIT_FSIZE, &m_SavedLimit);
            m_bLimited = false;
        }
        if (m_bMounted)
            QFile::remove(FilePath(".filler"));
    }

private:
    void Mount(int i_iKiloBytes)
    {
        const QByteArray options = "size=" + QByteArray::number(i_iKiloBytes) + "k,mode=0755";
        m_bMounted = ::geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(m_Path), "tmpfs", 0,
                                                 options.constData()) == 0;
    }

    QTemporaryDir m_Dir;
    QString m_Path;
    bool m_bMounted = false;
    bool m_bLimited = false;
    rlimit m_SavedLimit{};
};
