#pragma once

#include "catalogue_images.h"
#include "support/service_rig.h"

namespace lv::test {

// The sample catalogue's images served from 127.0.0.1 instead of its own
// media host, so that views under test draw them and nothing leaves the machine.
class SampleMedia : public testservice::CatalogueImages
{
public:
    SampleMedia() : CatalogueImages(sharedPki()) { }
};

} // namespace lv::test
