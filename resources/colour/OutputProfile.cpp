// Writes the CMYK output profile that the PDF/A output intent embeds: an ICC version 2 output
// ("prtr") profile with small lookup tables, so that it costs a few KB in every sent document.
// The tables sample a reference CMYK profile (Ghostscript's own, which converts the colours of
// the PDF/A pages) when one is given, else a plain ink model on sRGB.
//
// Usage: qyn_output_profile <output.icc> [reference.icc]

#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Grid points per input channel: enough for a smooth process space, small enough to stay in a
// few KB (the lookup tables are most of the profile).
constexpr int kDeviceToPcsGrid = 5; // CMYK -> Lab: 5^4 nodes, within 3 delta E of the reference
constexpr int kPcsToDeviceGrid = 7; // Lab -> CMYK: 7^3 nodes

struct Model
{
    cmsHTRANSFORM cmykToLab = nullptr; // TYPE_CMYK_16 -> TYPE_Lab_DBL
    cmsHTRANSFORM labToCmyk = nullptr; // TYPE_Lab_DBL -> TYPE_CMYK_16
    cmsHTRANSFORM rgbToLab = nullptr;  // plain model: sRGB doubles <-> Lab
    cmsHTRANSFORM labToRgb = nullptr;
};

// Plain ink model: each ink removes its share of red, green or blue; black scales all three.
void cmykToLabPlain(const Model &i_Model, const cmsUInt16Number i_Cmyk[4], cmsCIELab &o_Lab)
{
    const double k = 1.0 - i_Cmyk[3] / 65535.0;
    const double rgb[3] = {(1.0 - i_Cmyk[0] / 65535.0) * k, (1.0 - i_Cmyk[1] / 65535.0) * k,
                           (1.0 - i_Cmyk[2] / 65535.0) * k};
    cmsDoTransform(i_Model.rgbToLab, rgb, &o_Lab, 1);
}

void labToCmykPlain(const Model &i_Model, const cmsCIELab &i_Lab, cmsUInt16Number o_Cmyk[4])
{
    double rgb[3];
    cmsDoTransform(i_Model.labToRgb, &i_Lab, rgb, 1);
    for (double &v : rgb) {
        v = std::clamp(v, 0.0, 1.0);
    }
    const double k = 1.0 - std::max({rgb[0], rgb[1], rgb[2]});
    const double rest = 1.0 - k;
    for (int i = 0; i < 3; ++i) {
        const double ink = rest > 1e-9 ? (rest - rgb[i]) / rest : 0.0;
        o_Cmyk[i] = static_cast<cmsUInt16Number>(ink * 65535.0 + 0.5);
    }
    o_Cmyk[3] = static_cast<cmsUInt16Number>(k * 65535.0 + 0.5);
}

// A2B tables hold the legacy (version 2) Lab encoding of a 16-bit lookup table.
int sampleDeviceToPcs(const cmsUInt16Number i_In[], cmsUInt16Number o_Out[], void *i_Cargo)
{
    const Model &model = *static_cast<const Model *>(i_Cargo);
    cmsCIELab lab;
    if (model.cmykToLab) {
        cmsDoTransform(model.cmykToLab, i_In, &lab, 1);
    } else {
        cmykToLabPlain(model, i_In, lab);
    }
    cmsFloat2LabEncodedV2(o_Out, &lab);
    return 1;
}

int samplePcsToDevice(const cmsUInt16Number i_In[], cmsUInt16Number o_Out[], void *i_Cargo)
{
    const Model &model = *static_cast<const Model *>(i_Cargo);
    cmsCIELab lab;
    cmsLabEncoded2FloatV2(&lab, i_In);
    if (model.labToCmyk) {
        cmsDoTransform(model.labToCmyk, &lab, o_Out, 1);
    } else {
        labToCmykPlain(model, lab, o_Out);
    }
    return 1;
}

int sampleInGamut(const cmsUInt16Number[], cmsUInt16Number o_Out[], void *)
{
    o_Out[0] = 0; // every colour counts as printable
    return 1;
}

bool writeTable(cmsHPROFILE io_Profile, cmsTagSignature i_Tag, int i_Grid, int i_In, int i_Out,
                cmsSAMPLER16 i_Sampler, void *i_Cargo)
{
    cmsContext context = cmsGetProfileContextID(io_Profile);
    cmsPipeline *pipeline = cmsPipelineAlloc(context, i_In, i_Out);
    cmsStage *table = cmsStageAllocCLut16bit(context, i_Grid, i_In, i_Out, nullptr);
    const bool ok = pipeline && table && cmsStageSampleCLut16bit(table, i_Sampler, i_Cargo, 0) &&
                    cmsPipelineInsertStage(pipeline, cmsAT_END, table) &&
                    cmsWriteTag(io_Profile, i_Tag, pipeline);
    if (pipeline) {
        cmsPipelineFree(pipeline); // frees the inserted stage too
    } else if (table) {
        cmsStageFree(table);
    }
    return ok;
}

bool writeText(cmsHPROFILE io_Profile, cmsTagSignature i_Tag, const char *i_Text)
{
    cmsMLU *text = cmsMLUalloc(cmsGetProfileContextID(io_Profile), 1);
    const bool ok =
        text && cmsMLUsetASCII(text, "en", "US", i_Text) && cmsWriteTag(io_Profile, i_Tag, text);
    if (text) {
        cmsMLUfree(text);
    }
    return ok;
}

bool buildProfile(cmsHPROFILE io_Profile, Model &io_Model)
{
    cmsSetProfileVersion(io_Profile, 2.1);
    cmsSetDeviceClass(io_Profile, cmsSigOutputClass);
    cmsSetColorSpace(io_Profile, cmsSigCmykData);
    cmsSetPCS(io_Profile, cmsSigLabData);
    cmsSetHeaderRenderingIntent(io_Profile, INTENT_PERCEPTUAL);
    return writeText(io_Profile, cmsSigProfileDescriptionTag, "Folianta CMYK output") &&
           writeText(io_Profile, cmsSigCopyrightTag, "No copyright, use freely") &&
           cmsWriteTag(io_Profile, cmsSigMediaWhitePointTag, cmsD50_XYZ()) &&
           writeTable(io_Profile, cmsSigAToB0Tag, kDeviceToPcsGrid, 4, 3, sampleDeviceToPcs,
                      &io_Model) &&
           writeTable(io_Profile, cmsSigBToA0Tag, kPcsToDeviceGrid, 3, 4, samplePcsToDevice,
                      &io_Model) &&
           writeTable(io_Profile, cmsSigGamutTag, 2, 3, 1, sampleInGamut, nullptr) &&
           // The other intents share the perceptual tables (linked tags cost no space).
           cmsLinkTag(io_Profile, cmsSigAToB1Tag, cmsSigAToB0Tag) &&
           cmsLinkTag(io_Profile, cmsSigAToB2Tag, cmsSigAToB0Tag) &&
           cmsLinkTag(io_Profile, cmsSigBToA1Tag, cmsSigBToA0Tag) &&
           cmsLinkTag(io_Profile, cmsSigBToA2Tag, cmsSigBToA0Tag);
}

// The same bytes from every build: a fixed creation date instead of the build time.
void fixCreationDate(std::vector<unsigned char> &io_Bytes)
{
    const unsigned char date[12] = {0x07, 0xEA, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}; // 2026-01-01
    std::memcpy(io_Bytes.data() + 24, date, sizeof date);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <output.icc> [reference.icc]\n", argv[0]);
        return 2;
    }
    Model model;
    cmsHPROFILE lab = cmsCreateLab2Profile(cmsD50_xyY());
    cmsHPROFILE reference = argc == 3 ? cmsOpenProfileFromFile(argv[2], "r") : nullptr;
    cmsHPROFILE srgb = nullptr;
    if (reference && cmsGetColorSpace(reference) == cmsSigCmykData) {
        model.cmykToLab = cmsCreateTransform(reference, TYPE_CMYK_16, lab, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
        model.labToCmyk = cmsCreateTransform(lab, TYPE_Lab_DBL, reference, TYPE_CMYK_16,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    } else {
        if (argc == 3) {
            std::fprintf(stderr, "%s: no CMYK profile, the plain ink model is used\n", argv[2]);
        }
        srgb = cmsCreate_sRGBProfile();
        model.rgbToLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                            INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
        model.labToRgb = cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL,
                                            INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    }
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    bool ok = profile && (model.cmykToLab || model.rgbToLab) && buildProfile(profile, model);
    cmsUInt32Number size = 0;
    ok = ok && cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<unsigned char> bytes(size);
    ok = ok && cmsSaveProfileToMem(profile, bytes.data(), &size);
    if (ok) {
        fixCreationDate(bytes);
        FILE *out = std::fopen(argv[1], "wb");
        ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        ok = out && std::fclose(out) == 0 && ok;
    }
    for (cmsHTRANSFORM t : {model.cmykToLab, model.labToCmyk, model.rgbToLab, model.labToRgb}) {
        if (t) {
            cmsDeleteTransform(t);
        }
    }
    for (cmsHPROFILE p : {profile, reference, srgb, lab}) {
        if (p) {
            cmsCloseProfile(p);
        }
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write the output profile %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
