#include "app/velmora_app.h"
#include "ui/recording_opener.h"
#include "ui/template_controls.h"

#if defined(__SANITIZE_THREAD__)
// Qt's own libraries are not built with ThreadSanitizer: their memory accesses are left
// out of the analysis (ours are all checked), and threads may follow a fork.
extern "C" const char* __tsan_default_options() {
    return "ignore_noninstrumented_modules=1 die_after_fork=0";
}
#endif

int main(int argc, char** argv) {
    velmora::CVelmoraApp app(argc, argv);
    return app.Run(velmora::CreateTemplateControls, velmora::AttachRecordingOpener);
}
