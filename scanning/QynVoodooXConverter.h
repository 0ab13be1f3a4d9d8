#pragma once

// Common frame of the converters that turn one source file into one multi-page TIFF file. A
// converter receives a progress callback (fed with TQynVoodooXConverterMessage before each page)
// and a cancellation test (the application is closing); both may be empty.

#include "foundation/QynCallbacks.h"

#include <QString>

class IQynVoodooConverter
{
public:
    virtual ~IQynVoodooConverter() = default;
    virtual bool DoCompleteJob(const QString &i_SourceFilename,
                               const QString &i_DestinationFilename, int i_Resolution_dpi,
                               bool i_Monochrome, int i_BWThreshold) = 0;
    // Number of pages written to the destination; 0 means failure. A negative page index
    // converts every page; a resolution of 0 or less means 300 dpi; with i_Monochrome each page
    // becomes black and white at i_BWThreshold. Never throws.
    virtual int DoJob(const QString &i_SourceFilename, const QString &i_DestinationFilename,
                      int i_PageIndex, int i_Resolution_dpi, bool i_Monochrome,
                      int i_BWThreshold) = 0;
    virtual int GetThresholdByDefault() const = 0;
    virtual int GetResolutionByDefault_dpi() const = 0;
};

class TQynVoodooXConverter : public IQynVoodooConverter
{
public:
    TQynVoodooXConverter(TFuncParameterizedProcessMessage i_FuncProcessMessage,
                         TFuncAppClosing i_FuncAppClosing);

    bool DoCompleteJob(const QString &i_SourceFilename, const QString &i_DestinationFilename,
                       int i_Resolution_dpi, bool i_Monochrome, int i_BWThreshold) override;
    int GetThresholdByDefault() const override { return 127; }
    int GetResolutionByDefault_dpi() const override { return 300; }

    // The folder (with one trailing '/'), 32 upper-case hexadecimal digits of a new GUID, then
    // the extension as given.
    static QString GetTemporaryFilename(const QString &i_Folder, const QString &i_Extension);

    // Receives the error texts a converter shows to the user (the windows show them in a box).
    void SetErrorHandler(TFuncOnError i_FuncOnError) { FFuncOnError = std::move(i_FuncOnError); }

protected:
    bool IsAppClosing() const;
    void ProcessMessage(const TQynProcessMessage *i_Message) const;
    void ReportError(const QString &i_Text) const;
    // The target resolution of a job: the one asked when positive, else the default.
    int TargetResolution(int i_Resolution_dpi) const;

    TFuncParameterizedProcessMessage FFuncProcessMessage;
    TFuncAppClosing FFuncAppClosing;
    TFuncOnError FFuncOnError;
};
