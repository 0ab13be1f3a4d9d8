/*
 * Builds the send context the benches share: adds the purchases book "ACH" to the given company,
 * then fills in the folders, firm and company ids, the journal list, a pointer to the company and
 * the moved-in source manager.
 */
#include "BenchSendContext.h"

TSendContext BenchSendContext(const QString &i_StrDocuments, const QString &i_StrTemp,
                              const QString &i_StrArchive, TCompanyDataWrapper &i_Company,
                              IDSMPtr i_Dsm)
{
    i_Company.BookList().Add("ACH", "Achats", "A");
    TSendContext context;
    context.StrRepertoireSociete = i_StrDocuments;
    context.StrRepertoireTemp = i_StrTemp;
    context.StrRepertoireArchivage = i_StrArchive;
    context.StrIdCabinetEnCours = "11";
    context.StrCompanyId = "501";
    context.StrCompanyName = "Boulangerie Martin";
    // Uses the same code as the book added at the start.
    context.JournalIds = {"ACH"};
    context.CompanyDataW = &i_Company;
    context.CurrentDSM = std::move(i_Dsm);
    return context;
}
