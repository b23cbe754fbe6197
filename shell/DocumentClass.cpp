/*
 * Gives the document template a run-time class record that creates a new CPastiqDoc and names
 * CDocument as its base.
 */
#include "shell/DocumentClass.h"

#include "document/CPastiqDoc.h"

CRuntimeClass* PastiqDocClass()
{
    static CRuntimeClass record("CPastiqDoc", [] { return static_cast<CObject*>(new CPastiqDoc); },
                                [] { return AfxRuntimeClassOf<CDocument>(); });
    return &record;
}
