#include "presets/MainTreatment.h"

#include "core/Logging.h"

MainTreatment::MainTreatment (VandrelProcess* processor) : mpProcessor (processor)
{
    writeLog (gsLogText, 1, "MainTreatment::MainTreatment");
}

MainTreatment::~MainTreatment()
{
    writeLog (gsLogText, 1, "MainTreatment::~MainTreatment");
}
