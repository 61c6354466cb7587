precision mediump float;
uniform sampler2D Texture0;
uniform sampler2D Texture1;
varying vec4 vColor;
varying vec2 vUV0;
varying vec2 vUV1;
void main()
{
    gl_FragColor = texture2D(Texture0, vUV0) * texture2D(Texture1, vUV1) * vColor;
}
