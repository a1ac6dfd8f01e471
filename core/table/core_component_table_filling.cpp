#include "core/table/core_component_table_filling.h"

#include "core/audio/audio_component_factories.h"
#include "core/codec/audio_decoder_mpega.h"
#include "core/codec/audio_encoder_mp3.h"
#include "core/codec/video_decoder_mpeg2.h"
#include "core/codec/video_decoder_vp80.h"
#include "core/codec/video_encoder_mpeg1.h"
#include "core/codec/video_encoder_mpeg4.h"
#include "core/jpeg/jpeg_encoder.h"
#include "core/video/color_converter.h"
#include "core/video/image_resizer.h"
#include "core/video/overlay_mixer.h"
#include "kit/dsp/dispatch.h"
#include "platform/module.h"

BOOL FillCoreComponentTable(CoreComponentTable* table) {
  ClearCoreComponentTable(table);
  KitInitDispatch();
  table->CreateSampleConverter = CreateSampleConverter;
  table->CreateAudioResampler = CreateAudioResampler;
  table->CreateChannelMixer = CreateChannelMixer;
  table->CreateColorConverter = CreateColorConverter;
  table->CreateImageResizer = CreateImageResizer;
  table->CreateOverlayMixer = CreateOverlayMixer;
  table->CreateJpegEncoder = CreateJpegEncoder;
  table->CreateVideoEncoder_MPEG4 = CreateVideoEncoder_MPEG4;
  table->CreateAudioEncoder_MP3 = CreateAudioEncoder_MP3;
  table->CreateVideoEncoder_MPEG1 = CreateVideoEncoder_MPEG1;
  table->CreateAudioDecoder_MPEGA = CreateAudioDecoder_MPEGA;
  table->CreateVideoDecoder_MPEG2 = CreateVideoDecoder_MPEG2;
  table->CreateVideoDecoder_VP80 = CreateVideoDecoder_VP80;
  return TRUE;
}

void ClearCoreComponentTable(CoreComponentTable* table) {
  if (table->module != nullptr) FreeLibrary(table->module);
  *table = CoreComponentTable{};
}

void DeleteCoreComponentTable(CoreComponentTable* table) {
  ClearCoreComponentTable(table);
  delete table;
}
