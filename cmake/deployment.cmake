# The deployment settings have one source, config/deployment.json, read here for the
# native host and imported by the front end's bundle.
set(MARLUNE_DEPLOYMENT_JSON ${CMAKE_SOURCE_DIR}/config/deployment.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MARLUNE_DEPLOYMENT_JSON})
file(READ ${MARLUNE_DEPLOYMENT_JSON} _deployment)
foreach(_key backendApiUrl backendProjectId webOfficeUrl webFontServiceUrl updaterPublicKey)
  string(JSON _value GET "${_deployment}" ${_key})
  set(MARLUNE_DEPLOYMENT_${_key} "${_value}")
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/src/context/deployment.h.in ${MARLUNE_GENERATED_DIR}/context/deployment.h @ONLY)
