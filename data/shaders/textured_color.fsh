precision mediump float;
uniform sampler2D Texture;
varying vec4 vColor;
varying vec2 vUV;
void main() { gl_FragColor = texture2D(Texture, vUV) * vColor; }
