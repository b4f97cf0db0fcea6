#include "app/velmora_app.h"
#include "ui/template_controls.h"

int main(int argc, char** argv) {
    velmora::CVelmoraApp app(argc, argv);
    return app.Run(velmora::CreateTemplateControls);
}
