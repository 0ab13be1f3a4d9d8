#pragma once

// An open libtiff handle that closes itself and keeps the first error libtiff reported on it,
// instead of letting libtiff print to the console.

#include <QString>
#include <memory>

struct tiff;

namespace imaging {

class TiffSession
{
public:
    // i_Mode as TIFFOpen: "r", "w", "w8" (BigTIFF)...
    static std::unique_ptr<TiffSession> open(const QString &i_Path, const char *i_Mode,
                                             QString *o_Error);
    // Opens a file for reading (i_Mode as TIFFOpen, "r..." only) on the directory that starts
    // at i_Directory (a byte offset) as its first one, without walking the directories before
    // it: libtiff sees the file with its header pointing there. The directories after it
    // follow as usual.
    static std::unique_ptr<TiffSession> openAt(const QString &i_Path, quint64 i_Directory,
                                               QString *o_Error, const char *i_Mode = "rm");
    ~TiffSession();
    TiffSession(const TiffSession &) = delete;
    TiffSession &operator=(const TiffSession &) = delete;

    tiff *handle() const { return m_Tiff; }
    // Closes the file (flushing what was written); false when libtiff reported an error.
    bool close();
    // The errors libtiff reported on this handle since it was opened, joined by "; ".
    QString errors() const { return m_Errors; }
    bool hasErrors() const { return !m_Errors.isEmpty(); }
    // Forgets the errors reported so far, once the caller has dealt with them.
    void clearErrors() { m_Errors.clear(); }

private:
    struct Client;

    TiffSession();
    // Opens the handle through i_Open (given libtiff's open options) with this session's
    // handlers; false, with the reason, when libtiff refuses.
    template<typename Open> bool attach(const QString &i_Path, Open i_Open, QString *o_Error);
    static int onError(tiff *, void *i_Self, const char *i_Module, const char *i_Format,
                       va_list i_Args);
    static int onWarning(tiff *, void *, const char *, const char *, va_list);

    tiff *m_Tiff = nullptr;
    QString m_Errors;
    std::unique_ptr<Client> m_Client; // the file under openAt's handle
};

} // namespace imaging
