// Web Audio output for AudioDevice.Browser.cpp: one script processor per device pulls
// interleaved float samples from the wasm mixer and spreads them over the output channels.
// Browsers keep an audio context suspended until the page has seen a gesture; the first
// pointer press, touch or key resumes it.
mergeInto(LibraryManager.library, {
  $ZarvekAudio: {
    devices: {},
    nextId: 1,
    gestures: ['pointerdown', 'touchend', 'mousedown', 'keydown'],
  },

  zarvek_audio_open__deps: ['$ZarvekAudio', 'malloc', 'free'],
  zarvek_audio_open: function (channels, frames, mix, self) {
    var Context = typeof window !== 'undefined' && (window.AudioContext || window.webkitAudioContext);
    if (!Context) {
      return 0;
    }
    var context;
    try {
      // The clips are made at 44100 Hz; a context at that rate plays them as they are.
      context = new Context({ sampleRate: 44100, latencyHint: 'interactive' });
    } catch (e) {
      return 0;
    }
    var node;
    try {
      node = context.createScriptProcessor(frames, 0, channels);
    } catch (e) {
      context.close();
      return 0;
    }
    var bytes = frames * channels * 4;
    var buffer = _malloc(bytes);
    var device = { context: context, node: node, buffer: buffer, channels: channels, resume: null };
    node.onaudioprocess = function (event) {
      var output = event.outputBuffer;
      var count = output.length;
      var needed = count * channels * 4;
      if (needed > bytes) {
        _free(buffer);
        bytes = needed;
        buffer = device.buffer = _malloc(bytes);
      }
      {{{ makeDynCall('viii', 'mix') }}}(self, buffer, needed);
      // The heap view is read after the call: growing memory replaces it.
      var heap = HEAPF32;
      var base = buffer >> 2;
      for (var c = 0; c < channels; c++) {
        var data = output.getChannelData(c);
        for (var i = 0; i < count; i++) {
          data[i] = heap[base + i * channels + c];
        }
      }
    };
    node.connect(context.destination);
    device.resume = function () {
      if (context.state === 'suspended') {
        context.resume().catch(function () {});
      }
    };
    ZarvekAudio.gestures.forEach(function (type) {
      document.addEventListener(type, device.resume, true);
    });
    var id = ZarvekAudio.nextId++;
    ZarvekAudio.devices[id] = device;
    return id;
  },

  zarvek_audio_channels__deps: ['$ZarvekAudio'],
  zarvek_audio_channels: function (id) {
    var device = ZarvekAudio.devices[id];
    return device ? device.channels : 0;
  },

  zarvek_audio_close__deps: ['$ZarvekAudio', 'free'],
  zarvek_audio_close: function (id) {
    var device = ZarvekAudio.devices[id];
    if (!device) {
      return;
    }
    delete ZarvekAudio.devices[id];
    ZarvekAudio.gestures.forEach(function (type) {
      document.removeEventListener(type, device.resume, true);
    });
    device.node.onaudioprocess = null;
    device.node.disconnect();
    device.context.close().catch(function () {});
    _free(device.buffer);
  },
});
