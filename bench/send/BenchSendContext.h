#pragma once
// The send context both send benches give the sender: the company "501" (Boulangerie Martin) of one
// purchases book.

#include "app/acquire/SendContext.h"

#include <QString>

// i_Company gets the book; the context points at it, so it must outlive the context.
TSendContext BenchSendContext(const QString &i_StrDocuments, const QString &i_StrTemp,
                              const QString &i_StrArchive, TCompanyDataWrapper &i_Company,
                              IDSMPtr i_Dsm);
