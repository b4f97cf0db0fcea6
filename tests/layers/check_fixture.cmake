# cmake -DCHECK=<LayerCheck.cmake> -DFIXTURE=<folder> -P check_fixture.cmake
# The layer check over a small tree with known offences: it must fail and name exactly
# the offending lines (file and line number), none of the allowed ones.
include(${CHECK})
velmora_check_layers(
  SOURCE_DIR ${FIXTURE}
  LAYERS protocol app ui
  PROGRAM cli USES protocol app/settings.h)
